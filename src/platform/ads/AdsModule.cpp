/*
 * Routes mouse and finger presses to the ad on screen, moves the ad service on by the frame's
 * unscaled time and draws the ad panel from overlay quads. PollInput handles new presses first,
 * then refreshes or ends the capture of pointers held by the ad, and advances the service last.
 * Render reads the same presentation, and both use one close button rectangle, so the square drawn
 * is the square that reacts.
 */
#include "AdsModule.h"

#include <algorithm>

#include "AdSdk.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/render/Overlay2D.h"
#include "platform/render/Screen.h"
#include "platform/scene/Engine.h"

AdsModule::AdsModule() = default;
AdsModule::~AdsModule() = default;

Rect AdsModule::CloseButton() {
    float h = static_cast<float>(Screen::Height()), s = h * 0.06f;
    return Rect(Screen::Width() - s * 1.5f, s * 0.5f, s, s);
}

void AdsModule::PollInput() {
    // Presses are read before the service advances: an ad that times out
    // this frame was still on screen when the viewer pressed.
    InputModule* in = InputModule::Current();
    if (in) {
        const bool showing = ads::Service::Showing().active;
        const float h = static_cast<float>(Screen::Height());
        // `showing` was read before the first press, so a second press in the frame that closes
        // the ad still belongs to the ad.
        auto press = [&](int id, Vector2 at) {
            if (!showing) return;
            held_.push_back(id);
            if (CloseButton().Contains(at.x, h - at.y)) ads::Service::Close();
        };
        auto release = [&](int id) {
            in->SetPointerCaptured(id);  // the release frame is still the ad's
            held_.erase(std::remove(held_.begin(), held_.end(), id), held_.end());
        };
        std::vector<int> seen;
        if (!in->mouseActsAsFinger) {
            seen.push_back(Input::kMousePointer);
            if (Input::GetMouseButtonDown(0)) press(Input::kMousePointer, Input::MousePosition());
        }
        for (const Touch& t : in->Touches()) {
            seen.push_back(t.fingerId);
            if (t.phase == TouchPhase::Began) press(t.fingerId, t.position);
        }
        // Walks a copy, because release() erases from held_ during the loop.
        for (int id : std::vector<int>(held_)) {
            // A pointer that is no longer reported counts as lifted, so a finger that vanishes
            // without an Ended phase cannot stay captured.
            bool lifted = std::find(seen.begin(), seen.end(), id) == seen.end();
            if (id == Input::kMousePointer) lifted = lifted || !Input::GetMouseButton(0);
            else
                for (const Touch& t : in->Touches())
                    if (t.fingerId == id && t.phase == TouchPhase::Ended) lifted = true;
            if (lifted) release(id);
            else in->SetPointerCaptured(id);
        }
    } else {
        held_.clear();
    }
    ads::Service::Advance(Engine::Get().UnscaledDeltaTime());
}

void AdsModule::Render() {
    const ads::Presentation& p = ads::Service::Showing();
    if (!p.active) return;
    float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    Overlay2D::Add({Rect(0, 0, w, h), {0, 0, 1, 1}, Color(0.05f, 0.05f, 0.08f, 0.96f)});
    // The "ad": a bright card in the middle.
    Rect card(w * 0.2f, h * 0.2f, w * 0.6f, h * 0.5f);
    Overlay2D::Add({card, {0, 0, 1, 1}, p.format == ads::AdFormat::Rewarded ? Color(0.95f, 0.7f, 0.1f) : Color(0.2f, 0.6f, 0.95f)});
    // Countdown bar under the card.
    float frac = p.length > 0 ? Mathf::Clamp01(p.elapsed / p.length) : 1.0f;
    Rect bar(card.x, card.yMax() + h * 0.05f, card.width, h * 0.02f);
    Overlay2D::Add({bar, {0, 0, 1, 1}, Color(0.3f, 0.3f, 0.3f)});
    // The fill grows with time shown: 2 of 5 seconds covers 40% of the bar.
    Overlay2D::Add({Rect(bar.x, bar.y, bar.width * frac, bar.height), {0, 0, 1, 1}, Color::white()});
    // Close button: a square with a cross, dim until closing is allowed.
    Rect close = CloseButton();
    float s = close.width;
    Color c = p.closeAllowed() ? Color::white() : Color(0.4f, 0.4f, 0.4f);
    Overlay2D::Add({close, {0, 0, 1, 1}, Color(0.15f, 0.15f, 0.15f)});
    for (float rot : {45.0f, -45.0f}) {
        OverlayQuad q{Rect(close.x + s * 0.1f, close.y + s * 0.45f, s * 0.8f, s * 0.1f), {0, 0, 1, 1}, c};
        q.rotationDegrees = rot;
        Overlay2D::Add(q);
    }
}

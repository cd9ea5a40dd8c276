#include "AdsModule.h"

#include <SDL.h>

#include "AdSdk.h"
#include "platform/input/WindowEvents.h"
#include "platform/render/Overlay2D.h"
#include "platform/render/Screen.h"
#include "platform/scene/Engine.h"

AdsModule::AdsModule() {
    // A tap or click on the close button closes the ad in a windowed run.
    subscription_ = WindowEvents::Subscribe([](const SDL_Event& e) {
        if (!ads::Service::Showing().active) return;
        float x = -1, y = -1;
        if (e.type == SDL_MOUSEBUTTONDOWN) {
            x = static_cast<float>(e.button.x);
            y = static_cast<float>(e.button.y);
        } else if (e.type == SDL_FINGERDOWN) {
            x = e.tfinger.x * Screen::Width();
            y = e.tfinger.y * Screen::Height();
        }
        if (CloseButton().Contains(x, y)) ads::Service::Close();
    });
}

AdsModule::~AdsModule() { WindowEvents::Unsubscribe(subscription_); }

Rect AdsModule::CloseButton() {
    float h = static_cast<float>(Screen::Height()), s = h * 0.06f;
    return Rect(Screen::Width() - s * 1.5f, s * 0.5f, s, s);
}

void AdsModule::PollInput() { ads::Service::Advance(Engine::Get().UnscaledDeltaTime()); }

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

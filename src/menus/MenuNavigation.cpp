/*
 * Turns key presses, stick pushes and the Submit and Cancel buttons into focus changes, slider
 * steps, toggle flips and UI calls. Tick reads the input and works on the list from Candidates;
 * Move hands that list to Step, which picks the next widget by screen position. The focus itself
 * lives in Selectable, so clicks and other code can change it between frames, and each use first
 * checks that it belongs to an open panel. LateTick records the focus for the next Tick, and OnGui
 * draws the frame while keyboardMode_ is set.
 */
#include "MenuNavigation.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiRect.h"

namespace {
// A stick or key counts as pushed past half way; keys read exactly 1.
constexpr float kPush = 0.5f;

// A widget without a UiRect gives an empty rectangle, so its centre counts as (0, 0).
Rect ScreenRectOf(const Selectable& s) {
    if (auto* r = s.GetComponent<UiRect>()) return r->ScreenRect();
    return {};
}
Vector2 Centre(const Selectable& s) {
    Rect r = ScreenRectOf(s);
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}
bool HasButton(std::string_view name) {
    InputModule* im = InputModule::Current();
    return im && im->FindButton(name);
}
// Both comparisons are strict: 0.5 still reads as 0, while 0.6 gives 1 and -0.6 gives -1.
int Sign(float v) { return v > kPush ? 1 : (v < -kPush ? -1 : 0); }
}  // namespace

void MenuNavigation::VisitFields(FieldVisitor& v) {
    v("panels", panels);
    v("onCancel", onCancel);
    v("focusColor", focusColor);
    v("frameWidth", frameWidth);
    v("focusOnStart", focusOnStart);
}

void MenuNavigation::OnStart() {
    if (!focusOnStart) return;
    // When several panels are open at the start, the first one in list order gets the focus.
    for (auto& p : panels)
        if (SceneObject* o = p.Get(); o && o->ActiveInHierarchy()) {
            FocusFirst(o);
            break;
        }
}

std::vector<Selectable*> MenuNavigation::Candidates() const {
    std::vector<Selectable*> out;
    for (const auto& p : panels) {
        SceneObject* o = p.Get();
        if (!o || !o->ActiveInHierarchy()) continue;
        for (Selectable* s : o->GetComponentsInChildren<Selectable>())
            if (s->IsActiveAndEnabled() && s->IsInteractable()) out.push_back(s);
    }
    return out;
}

// Scores each candidate by its distance along dir plus twice its distance to the side; the lowest
// score wins. With dir (0, 1), a widget at offset (0, 100) scores 100 and one at (30, 50) scores
// 50 + 2 * 30 = 110, so the farther one straight ahead is taken. `from` must not be null, and dir
// is expected to have length 1.
Selectable* MenuNavigation::Step(const std::vector<Selectable*>& candidates, const Selectable* from, Vector2 dir) {
    const Vector2 c = Centre(*from);
    Selectable* best = nullptr;
    float bestScore = 0;
    for (Selectable* s : candidates) {
        if (s == from) continue;
        const Vector2 d = Centre(*s) - c;
        const float along = d.x * dir.x + d.y * dir.y;
        // A centre at most one pixel ahead does not count as lying that way, which rules out
        // widgets behind and those in the same row or column.
        if (along <= 1) continue;
        const float across = std::fabs(d.x * dir.y - d.y * dir.x);
        const float score = along + 2 * across;
        // On equal scores the earlier candidate stays, so hierarchy order breaks ties.
        if (!best || score < bestScore) best = s, bestScore = score;
    }
    return best;
}

void MenuNavigation::FocusFirst(SceneObject* panel) {
    if (!panel) return;
    // Only the first child of "Buttons" is tried; if it is not a Selectable, the search below goes
    // through the whole panel.
    if (SceneObject* buttons = panel->FindChild("Buttons"); buttons && buttons->ChildCount() > 0)
        if (auto* s = buttons->Child(0)->GetComponent<Selectable>()) {
            s->Select();
            return;
        }
    for (Selectable* s : panel->GetComponentsInChildren<Selectable>())
        if (s->IsActiveAndEnabled() && s->IsInteractable()) {
            s->Select();
            return;
        }
}

// A null panel closes every listed panel and leaves the focus alone.
void MenuNavigation::ShowPanel(SceneObject* panel) {
    for (auto& p : panels)
        if (SceneObject* o = p.Get(); o && o != panel) o->SetActive(false);
    if (panel) {
        // The panel has to be active before FocusFirst, whose fallback search accepts only active
        // widgets.
        panel->SetActive(true);
        FocusFirst(panel);
    }
}

void MenuNavigation::Move(Vector2 dir) {
    std::vector<Selectable*> candidates = Candidates();
    if (candidates.empty()) return;
    Selectable* focused = Selectable::Focused();
    bool known = false;
    for (Selectable* s : candidates) known = known || s == focused;
    // With no focus, or one outside the open panels, the first push just brings the focus to the
    // first candidate, whatever its direction.
    if (!known) {
        candidates.front()->Select();
        return;
    }
    if (Selectable* next = Step(candidates, focused, dir)) next->Select();
}

void MenuNavigation::Tick() {
    // This comes before the keys are read, so a key pressed in the same frame as a click turns the
    // frame on again.
    if (Input::GetMouseButtonDown(0) || Input::GetMouseButtonDown(1)) keyboardMode_ = false;
    for (int i = 0; i < Input::TouchCount(); ++i)
        if (Input::GetTouch(i).phase == TouchPhase::Began) keyboardMode_ = false;

    // Keys step on their press, even a tap that goes down and up within one
    // frame (the axes never see it). The stick steps on the edges of the
    // axes, one step per push; while a key is held the axes are its, not the
    // stick's.
    static const char* const kUp[] = {"up", "w"};
    static const char* const kDown[] = {"down", "s"};
    static const char* const kLeft[] = {"left", "a"};
    static const char* const kRight[] = {"right", "d"};
    auto pressed = [](const char* const (&keys)[2]) { return Input::GetKeyDown(keys[0]) || Input::GetKeyDown(keys[1]); };
    // GetKeyDown is asked as well, so that a tap already released within the frame still counts as
    // held and the axes cannot add a second step.
    auto held = [](const char* const (&keys)[2]) {
        return Input::GetKey(keys[0]) || Input::GetKey(keys[1]) || Input::GetKeyDown(keys[0]) ||
               Input::GetKeyDown(keys[1]);
    };
    // Opposite keys pressed in the same frame cancel out to 0.
    int h = (pressed(kRight) ? 1 : 0) - (pressed(kLeft) ? 1 : 0);
    int v = (pressed(kUp) ? 1 : 0) - (pressed(kDown) ? 1 : 0);
    const bool keysHeld = held(kUp) || held(kDown) || held(kLeft) || held(kRight);
    const Vector2 axes{static_cast<float>(Sign(Input::GetAxisRaw("Horizontal"))),
                       static_cast<float>(Sign(Input::GetAxisRaw("Vertical")))};
    if (h == 0 && v == 0 && !keysHeld) {
        // A stick returning to the middle is a change too, but its new value is 0, so it makes no
        // step; a flip from -1 straight to 1 makes one.
        h = axes.x != lastAxes_.x ? static_cast<int>(axes.x) : 0;
        v = axes.y != lastAxes_.y ? static_cast<int>(axes.y) : 0;
    }
    // Recorded even while a key is held; otherwise an axis value left over at the key's release
    // would look like a new push.
    lastAxes_ = axes;

    // Only the widgets of the open panels answer: a HUD toggle that kept the
    // focus from a click during play is not flipped by Submit.
    const std::vector<Selectable*> candidates = Candidates();
    Selectable* focused = Selectable::Focused();
    bool ours = false;
    for (Selectable* c : candidates) ours = ours || c == focused;
    if (h != 0 || v != 0) {
        keyboardMode_ = true;
        auto* slider = ours ? dynamic_cast<Slider*>(focused) : nullptr;
        // A sideways step on a focused slider changes its value and drops any vertical step of the
        // same frame. Without a slider, the vertical step wins over the sideways one.
        if (h != 0 && slider) {
            // A range of 0 to 10 gives steps of 0.5; a whole-number slider over the same range
            // moves by 1, and one over 0 to 100 by 5.
            float step = (slider->MaxValue() - slider->MinValue()) / 20.0f;
            if (slider->WholeNumbers()) step = std::max(1.0f, std::round(step));
            slider->SetValue(slider->Value() + step * static_cast<float>(h));
        } else if (v != 0) {
            Move({0, -static_cast<float>(v)});  // the axis is y up, the screen y down
        } else {
            Move({static_cast<float>(h), 0});
        }
    }
    if (HasButton("Submit") && Input::GetButtonDown("Submit")) {
        keyboardMode_ = true;
        // Only a toggle that had the focus before this frame: the same press
        // may have just clicked a button that opened this toggle's panel.
        auto* toggle = ours ? dynamic_cast<Toggle*>(focused) : nullptr;
        if (toggle && toggle == lastFocus_.Get()) toggle->SetIsOn(!toggle->IsOn());
    }
    // Cancel answers only while a panel is open (in play the same button drops the weapon).
    bool anyOpen = false;
    for (auto& p : panels)
        if (SceneObject* o = p.Get(); o && o->ActiveInHierarchy()) anyOpen = true;
    if (anyOpen && HasButton("Cancel") && Input::GetButtonDown("Cancel") && !onCancel.empty())
        InvokeUiCalls(onCancel, {});
}

// Tick compares against this value, so it must be taken after Tick has run.
void MenuNavigation::LateTick() { lastFocus_.Reset(Selectable::Focused()); }

void MenuNavigation::OnGui(Gui& gui) {
    if (!keyboardMode_) return;
    Selectable* s = Selectable::Focused();
    if (!s || !s->IsActiveAndEnabled()) return;
    bool ours = false;
    for (Selectable* c : Candidates()) ours = ours || c == s;
    if (!ours) return;
    const Rect r = ScreenRectOf(*s);
    const float t = frameWidth;
    // The four strips lie outside the widget; the top and bottom ones include the corners, so no
    // corner is painted twice. For a widget at (100, 50) sized 200 by 40 and a width of 4, the top
    // strip starts at (96, 46) and is 208 by 4.
    gui.DrawTexture(Rect(r.x - t, r.y - t, r.width + 2 * t, t), nullptr, focusColor);
    gui.DrawTexture(Rect(r.x - t, r.yMax(), r.width + 2 * t, t), nullptr, focusColor);
    gui.DrawTexture(Rect(r.x - t, r.y, t, r.height), nullptr, focusColor);
    gui.DrawTexture(Rect(r.xMax(), r.y, t, r.height), nullptr, focusColor);
}

bool MenuNavigation::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    if (name != "ShowPanel") return Component::ReceiveMessage(name, arg);
    // An argument of another type is treated like a null panel and closes them all.
    SceneObject* const* panel = arg.As<SceneObject*>();
    ShowPanel(panel ? *panel : nullptr);
    return true;
}

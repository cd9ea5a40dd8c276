/*
 * Turns a held pointer, or Push while none holds the stick, into a direction and moves the handle
 * to match. pointer_ names the owner: a press claims it, drags and releases of other pointers are
 * ignored, and Release clears it along with the direction and handle.
 */
#include "Joystick.h"

#include "platform/render/Screen.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRect.h"

void Joystick::VisitFields(FieldVisitor& v) {
    v("handle", handle);
    v("handleRange", handleRange);
    v("deadZone", deadZone);
}

// Without this, a stick disabled while held would keep its owner and refuse later presses and
// Push.
void Joystick::OnDisable() { Release(); }

void Joystick::OnPointerDown(const PointerEvent& e) {
    if (pointer_ != kNone) return;  // a second finger does not take the stick over
    pointer_ = e.pointerId;
    Follow(e.position);
}

void Joystick::OnDrag(const PointerEvent& e) {
    if (e.pointerId == pointer_) Follow(e.position);
}

void Joystick::OnPointerUp(const PointerEvent& e) {
    if (e.pointerId == pointer_) Release();
}

void Joystick::Push(Vector2 d) {
    if (pointer_ != kNone) return;
    float m = d.Magnitude();
    if (m > 1) d = d / m;
    input_ = m < deadZone ? Vector2{} : d;
    UiRect* own = GetComponent<UiRect>();
    UiRect* h = handle.Get();
    if (!own || !h) return;
    Rect r = own->ScreenRect();
    Canvas* root = UiRect::RootCanvasOf(Owner());
    float s = root ? root->ScaleFactor() : 1.0f;
    float range = handleRange > 0 ? handleRange : 1;
    h->anchoredPosition = {input_.x * r.width / 2 * range / s, input_.y * r.height / 2 * range / s};
}

void Joystick::Follow(Vector2 p) {
    UiRect* own = GetComponent<UiRect>();
    if (!own) return;
    Rect r = own->ScreenRect();
    // Centre in input coordinates (y up).
    Vector2 centre{r.x + r.width / 2, static_cast<float>(Screen::Height()) - (r.y + r.height / 2)};
    float range = handleRange > 0 ? handleRange : 1;
    Vector2 radius{r.width / 2 * range, r.height / 2 * range};
    // An empty rectangle would divide by zero below.
    if (radius.x <= 0 || radius.y <= 0) return;
    Vector2 d{(p.x - centre.x) / radius.x, (p.y - centre.y) / radius.y};
    float m = d.Magnitude();
    if (m > 1) d = d / m;
    // The dead zone zeroes only the reading; the handle below still follows d, whereas Push places
    // it from input_.
    input_ = m < deadZone ? Vector2{} : d;
    if (UiRect* h = handle.Get()) {
        Canvas* root = UiRect::RootCanvasOf(Owner());
        float s = root ? root->ScaleFactor() : 1.0f;
        // Screen pixels become canvas units: d.x = 1 with a radius of 50 at scale 2 gives 25.
        h->anchoredPosition = {d.x * radius.x / s, d.y * radius.y / s};
    }
}

void Joystick::Release() {
    pointer_ = kNone;
    input_ = {};
    if (UiRect* h = handle.Get()) h->anchoredPosition = {};
}

/*
 * Turns pointer presses into a held virtual button, with pointer_ naming the pointer that holds it
 * and kNone meaning released.
 */
#include "VirtualButton.h"

#include "platform/input/Input.h"
#include "platform/ui/Graphic.h"

void VirtualButton::VisitFields(FieldVisitor& v) {
    v("button", button);
    v("pressedColor", pressedColor);
}

void VirtualButton::OnPointerDown(const PointerEvent& e) {
    if (pointer_ != kNone || button.empty()) return;  // a second finger on a held button changes nothing
    pointer_ = e.pointerId;
    Input::PressVirtualButton(button, true);
    if (Graphic* g = GetComponent<Graphic>()) {
        restColor_ = g->color;
        g->color = pressedColor;
    }
}

void VirtualButton::OnPointerUp(const PointerEvent& e) {
    if (e.pointerId == pointer_) Release();
}

void VirtualButton::OnDisable() { Release(); }

void VirtualButton::Release() {
    // OnDisable also comes here with nothing held; without this return it would send a stray
    // release and could paint the graphic with a restColor_ never saved.
    if (pointer_ == kNone) return;
    pointer_ = kNone;
    Input::PressVirtualButton(button, false);
    if (Graphic* g = GetComponent<Graphic>()) g->color = restColor_;
}

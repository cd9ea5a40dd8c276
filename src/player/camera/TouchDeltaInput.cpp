#include "TouchDeltaInput.h"

#include "platform/input/Input.h"

void TouchDeltaInput::VisitFields(FieldVisitor& v) { v("sensitivity", sensitivity); }

void TouchDeltaInput::FakePointerDown(bool st, int pointer) {
    pointerID = pointer;
    isDrag = st;
}

void TouchDeltaInput::OnPointerDown(const PointerEvent& e) {
    isDrag = true;
    pointerID = e.pointerId;
}

void TouchDeltaInput::OnPointerUp(const PointerEvent& e) {
    if (e.pointerId != pointerID) return;
    isDrag = false;
    deltaPosition = {};
}

void TouchDeltaInput::OnCreate() {}
void TouchDeltaInput::OnDestroy() {}
void TouchDeltaInput::FingerDown(const Touch&, int) {}
void TouchDeltaInput::FingerUp(const Touch&, int) {}
void TouchDeltaInput::Tick() {}

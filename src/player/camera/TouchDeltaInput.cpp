#include "TouchDeltaInput.h"

#include "platform/input/Input.h"

void TouchDeltaInput::VisitFields(FieldVisitor& v) { v("sensitivity", sensitivity); }

void TouchDeltaInput::FakePointerDown(bool st, int pointer) {
    pointerID = pointer;
    isDrag = st;
    if (st && pointer == PointerEvent::kMousePointer) prevPosition = Input::MousePosition();
}

void TouchDeltaInput::OnPointerDown(const PointerEvent& e) {
    isDrag = true;
    pointerID = e.pointerId;
    // The mouse (when it does not play a finger) drags the look like one.
    if (e.pointerId == PointerEvent::kMousePointer) prevPosition = e.position;
}

void TouchDeltaInput::OnPointerUp(const PointerEvent& e) {
    if (e.pointerId != pointerID) return;
    isDrag = false;
    deltaPosition = {};
}

void TouchDeltaInput::OnCreate() {
    downHandler_ = Input::OnFingerDown([this](const Touch& t, int index) { FingerDown(t, index); });
    upHandler_ = Input::OnFingerUp([this](const Touch& t, int index) { FingerUp(t, index); });
}

void TouchDeltaInput::OnDestroy() {
    Input::RemoveFingerHandler(downHandler_);
    Input::RemoveFingerHandler(upHandler_);
}

void TouchDeltaInput::FingerDown(const Touch& t, int) {
    // The drag keeps its finger: one put down on the joystick meanwhile does
    // not take the look over.
    if (isDrag) return;
    prevPosition = t.position;
    currentTouch = t.fingerId;
}

void TouchDeltaInput::FingerUp(const Touch& t, int) {
    if (t.fingerId == currentTouch) {
        deltaPosition = {};
        fingerLifted_ = true;
    }
}

bool TouchDeltaInput::DragPosition(Vector2& p) const {
    if (pointerID == PointerEvent::kMousePointer && !Input::MouseActsAsFinger()) {
        if (!Input::GetMouseButton(0) && !Input::GetMouseButton(1)) return false;
        p = Input::MousePosition();
        return true;
    }
    for (int i = 0, n = Input::TouchCount(); i < n; ++i) {
        Touch t = Input::GetTouch(i);
        if (t.fingerId != currentTouch) continue;
        // A finger that lifted stops the look at once, before the area's
        // pointer-up comes.
        if (t.phase == TouchPhase::Ended) return false;
        p = t.position;
        return true;
    }
    return false;
}

void TouchDeltaInput::Tick() {
    Vector2 p;
    if (isDrag && DragPosition(p)) {
        if (fingerLifted_) {
            // A new finger took over since the last one lifted: start from
            // where it is instead of jumping by the distance between them.
            prevPosition = p;
            fingerLifted_ = false;
        }
        deltaPosition = prevPosition - p;
        prevPosition = p;
    } else {
        deltaPosition = {};
    }
    deltaDirection_ = deltaPosition * -sensitivity;
}

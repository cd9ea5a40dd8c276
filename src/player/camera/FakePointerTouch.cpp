#include "FakePointerTouch.h"

#include "TouchDeltaInput.h"

void FakePointerTouch::VisitFields(FieldVisitor& v) { v("_touchDeltaInput", _touchDeltaInput); }

void FakePointerTouch::OnPointerDown(const PointerEvent& e) {
    if (_touchDeltaInput) _touchDeltaInput->FakePointerDown(true, e.pointerId);
}

// The release ends the drag whichever pointer it is: this control saw only
// its own pointer go down.
void FakePointerTouch::OnPointerUp(const PointerEvent& e) {
    if (_touchDeltaInput) _touchDeltaInput->FakePointerDown(false, e.pointerId);
}

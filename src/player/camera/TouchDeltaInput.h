#pragma once
// The transparent look area of the screen. A pointer pressed on it starts a
// look drag; while the drag lasts, the finger that went down last before it
// began drives the look, and DeltaDirection is the pixels that finger moved
// this frame (x to the right, y upwards) times `sensitivity`. Without a drag
// it is exactly zero; a finger that lifts stops the look at once, before
// the pointer-up of the area arrives. A second finger put down during a
// drag (on the joystick, say) does not take it over.
//
// Other controls that should also start a look drag carry a FakePointerTouch
// that forwards their pointer down and up here.
#include "platform/math/Vector2.h"
#include "platform/scene/Component.h"
#include "platform/ui/PointerEvent.h"

struct Touch;

class TouchDeltaInput : public Component, public IPointerHandler {
public:
    float sensitivity = 1;

    // The look movement of this frame, screen pixels × sensitivity.
    Vector2 DeltaDirection() const { return deltaDirection_; }

    int currentTouch = -1;  // finger id of the finger that drives the look
    bool isDrag = false;
    Vector2 prevPosition;   // screen pixels
    Vector2 deltaPosition;  // prevPosition − current position, this frame
    int pointerID = 0;

    // A forwarding control starts (st true) or ends a drag for this pointer.
    void FakePointerDown(bool st, int pointer);

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void VisitFields(FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void Tick() override;

private:
    void FingerDown(const Touch& t, int index);
    void FingerUp(const Touch& t, int index);
    // Where the pointer that drives the drag is now; false when it is gone.
    bool DragPosition(Vector2& p) const;
    Vector2 deltaDirection_;
    bool fingerLifted_ = false;
    int downHandler_ = 0, upHandler_ = 0;
};

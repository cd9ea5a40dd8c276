#pragma once
// The on-screen stick. A pointer pressed on its background pulls the handle
// towards the finger, within the background's radius (times handleRange);
// the direction is the handle's offset over that radius: length at most 1,
// x to the right and y upwards. Inside the dead zone (a fraction of the
// radius) it reads zero. Releasing the pointer (or disabling the stick)
// returns it to zero. Only the pointer that pressed it moves it.
#include "platform/math/Vector2.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/ui/PointerEvent.h"

class UiRect;

class Joystick : public Component, public IPointerHandler {
public:
    Ref<UiRect> handle;
    float handleRange = 1;
    float deadZone = 0.1f;

    void VisitFields(FieldVisitor& v) override;
    void OnDisable() override;

    Vector2 Direction() const { return input_; }
    float Horizontal() const { return input_.x; }
    float Vertical() const { return input_.y; }
    bool IsHeld() const { return pointer_ != kNone; }
    // Moves the stick from elsewhere (a gamepad's stick) while no pointer
    // holds it: the direction's length is capped at 1 and the dead zone
    // applies, as for a finger. Ignored while a pointer holds the stick.
    void Push(Vector2 direction);

    bool HandlesDrag() const override { return true; }
    float DragThreshold() const override { return 0; }
    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;

private:
    static constexpr int kNone = -1000;
    void Follow(Vector2 p);
    void Release();
    Vector2 input_;
    int pointer_ = kNone;
};

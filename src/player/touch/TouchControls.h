#pragma once
// The root of the on-screen controls: the movement stick, the look area and
// the buttons. The look area covers the screen behind every other widget, so
// it takes presses only once a finger has touched the screen (the first
// finger already lands on it): until then a mouse click elsewhere stays the
// world's (spawning, aiming), on a laptop with a touch screen too. The stick
// and the buttons show on touch screens, once a finger is used, and until
// the keyboard takes over (the orbit camera's keyboard mode); they take only
// presses inside themselves.
//
// While no pointer holds the stick, it follows the "Move X" and "Move Y"
// axes (a gamepad's left stick and direction pad), so the pad moves the
// player in touch mode too, sprinting when pushed to the edge as a finger
// would.
//
// Once the player (the object tagged "Player" when the controls start) has
// died, the stick and the buttons go for the rest of the death fade: the
// character hears them no more.
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

class Graphic;
class Joystick;

class TouchControls : public Component {
public:
    Ref<Graphic> lookArea;     // the look area's graphic
    Ref<SceneObject> buttons;  // the stick and buttons, shown or hidden together
    Ref<Joystick> joystick;

    // Whether fingers drive the controls: a finger has touched the screen.
    bool TouchMode() const { return touchSeen_; }

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void Tick() override;

private:
    void Apply();
    bool touchSeen_ = false;
    bool touchScreen_ = false;
    int fingerHandler_ = 0;
    Ref<SceneObject> player_;
};

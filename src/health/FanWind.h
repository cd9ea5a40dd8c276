#pragma once
// The wind in front of a fan. It sits on its own object with a trigger
// collider that marks the volume the wind fills, and blows along that
// object's forward axis (+z). Every physics step each body with a collider
// in the volume is accelerated along the axis by `strength` (m/s^2, the same
// for light and heavy props) at the object's origin, falling off linearly to
// nothing at `range` units along the axis; bodies behind the origin or past
// the range feel nothing. The fan's own body, kinematic bodies and static
// scenery are never pushed. The spinning rotor is Fan's; this only blows.
#include <vector>

#include "platform/scene/Component.h"

class Collider;
class PhysicsBody;

class FanWind : public Component {
public:
    float strength = 20.0f;  // m/s^2 at the fan
    float range = 6.0f;      // units along the axis where the wind has died out

    void VisitFields(FieldVisitor& v) override;
    void OnTriggerBegin(Collider& other) override;
    void OnTriggerEnd(Collider& other) override;
    void PhysicsTick() override;
    void OnDisable() override;

    // The acceleration the wind gives a body whose centre is at `point`
    // (world space); zero outside the reach described above.
    Vector3 PushAt(Vector3 point) const;

private:
    std::vector<Ref<Collider>> inside_;
};

#pragma once
// A damped spring that pulls the body on this object towards a target pose
// in the world: the point `anchor` (in this object's local space) towards
// TargetPosition() and the body's rotation towards TargetRotation(). Used to
// carry a body by hand: the target moves every frame and the body follows
// it smoothly, pushed by the solver, never teleported, so it still collides
// on the way and keeps a real velocity.
//
// The spring is tuned by a frequency (Hz) and a damping ratio (1 is
// critical: no overshoot), for the linear and the angular part each; the
// stiffness follows from the mass it is tuned for (the body's own unless
// SetTunedMass gives another, for a body that drags others along by
// joints). A frequency above about 2 Hz (a quarter radian per 0.02 s step)
// is lowered to that, which is what the step holds stably, and the damping
// follows the frequency really used.
// The spring is always tied to the world: a connected body is ignored.
//
// Bad values (non-finite targets, non-positive frequencies, negative damping
// or mass) are refused with a warning and the previous value stays.
#include "platform/physics/Joint.h"

class SpringJoint final : public Joint {
public:
    Vector3 TargetPosition() const { return targetPosition_; }
    Quaternion TargetRotation() const { return targetRotation_; }
    // Moves the target; the spring built in the world follows at once,
    // without being rebuilt, and wakes the body.
    void SetTarget(Vector3 position, Quaternion rotation);

    float Frequency() const { return frequency_; }
    float DampingRatio() const { return dampingRatio_; }
    float AngularFrequency() const { return angularFrequency_; }
    float AngularDampingRatio() const { return angularDampingRatio_; }
    void SetSpring(float frequencyHz, float dampingRatio);
    void SetAngularSpring(float frequencyHz, float dampingRatio);
    // 0 (the default) tunes for the body's own mass.
    float TunedMass() const { return tunedMass_; }
    void SetTunedMass(float kg);

    void VisitFields(FieldVisitor& v) override;

private:
    friend struct WorldImpl;
    // Bullet's spring constants for a body of `bodyMass` kg.
    float LinearStiffness(float bodyMass) const;
    float LinearDamping(float bodyMass) const;
    float AngularStiffness(float bodyMass) const;
    float AngularDamping(float bodyMass) const;

    Vector3 targetPosition_;
    Quaternion targetRotation_ = Quaternion::identity();
    float frequency_ = 3.0f, dampingRatio_ = 1.0f;
    float angularFrequency_ = 2.0f, angularDampingRatio_ = 1.0f;
    float tunedMass_ = 0.0f;
};

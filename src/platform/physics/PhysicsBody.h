#pragma once
// A rigid body simulated by the physics world. A dynamic body drives its
// object's transform (the pose is written back after each physics step; a
// transform moved by game code between steps teleports the body at the next
// one); a kinematic body follows its transform and pushes dynamic bodies
// without being pushed. Colliders on the object and on descendants without a
// body of their own form its shape. A body without any collider still falls
// but touches nothing. Which bodies may touch is decided by the layer of the
// body's object (the layer collision matrix); queries go by each collider's
// own layer.
//
// Bad values (non-positive or non-finite mass, negative drag, non-finite
// forces or velocities) are refused with a warning naming the object and the
// previous value stays. Units: metres, kilograms, seconds, radians.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

enum class ForceMode {
    Force,           // newtons, spread over the next physics step
    Acceleration,    // m/s^2 over the next step, regardless of mass
    Impulse,         // N*s, applied at once
    VelocityChange,  // m/s, applied at once, regardless of mass
};

struct PhysicsBodyState;

class PhysicsBody final : public Component {
public:
    PhysicsBody();
    ~PhysicsBody() override;

    float Mass() const { return mass_; }
    void SetMass(float kg);
    bool IsKinematic() const { return kinematic_; }
    void SetKinematic(bool kinematic);
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool useGravity);
    // Linear drag: the speed falls by the factor 1 / (1 + step * drag) each step.
    float Drag() const { return drag_; }
    void SetDrag(float drag);
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);

    // World-space velocities. Setting them on a kinematic body has no effect
    // on its motion (it follows its transform).
    Vector3 Velocity() const { return velocity_; }
    void SetVelocity(Vector3 v);
    Vector3 AngularVelocity() const { return angularVelocity_; }
    void SetAngularVelocity(Vector3 w);

    // Constraints on world axes.
    void SetFreezeRotation(bool x, bool y, bool z);
    bool FreezeRotationX() const { return freezeRot_[0]; }
    bool FreezeRotationY() const { return freezeRot_[1]; }
    bool FreezeRotationZ() const { return freezeRot_[2]; }
    void SetFreezePosition(bool x, bool y, bool z);
    bool FreezePositionX() const { return freezePos_[0]; }
    bool FreezePositionY() const { return freezePos_[1]; }
    bool FreezePositionZ() const { return freezePos_[2]; }

    // Forces act on dynamic bodies only and wake them. The body's centre of
    // mass is its object's origin.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
    // A push away from `centre` that fades linearly to nothing at `radius`
    // (measured to the body's origin); `upwardsModifier` lowers the apparent
    // centre by that many metres so the push also lifts. Beyond the radius,
    // nothing. A non-positive radius pushes at full strength at any range.
    void AddExplosionForce(float force, Vector3 centre, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    // Physics-aware moves, taking effect at the next step: a kinematic body
    // sweeps there (pushing what is in the way), a dynamic one is placed there.
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    void VisitFields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // The physics module's record of this body; null while out of the world.
    PhysicsBodyState* WorldState() const { return state_; }

private:
    friend class PhysicsWorld;
    friend struct WorldImpl;
    bool FiniteOrWarn(Vector3 v, const char* what) const;
    // Drops the speed along frozen axes.
    void Constrain();
    void Changed();

    float mass_ = 1.0f;
    bool kinematic_ = false;
    bool useGravity_ = true;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool freezeRot_[3] = {false, false, false};
    bool freezePos_[3] = {false, false, false};

    // Mirrors of the simulation, refreshed after every step.
    Vector3 velocity_;
    Vector3 angularVelocity_;
    bool velocityDirty_ = false;
    // Accumulated for the next step.
    Vector3 force_;
    Vector3 torque_;
    Vector3 angularImpulse_;
    bool hasMovePosition_ = false, hasMoveRotation_ = false;
    Vector3 movePosition_;
    Quaternion moveRotation_;
    bool wakeRequested_ = false, sleepRequested_ = false;

    PhysicsBodyState* state_ = nullptr;  // owned by the world while registered
};

/*
 * Holds one body's simulation settings, velocities and pending forces as plain fields, and passes
 * them to the current physics world. Setters refuse bad values, store good ones and then either
 * call Changed(), which tells the world once the body has simulation state, or raise a dirty or
 * wake flag. Forces and torques either add to accumulators or alter the stored velocity at once,
 * and Constrain() then clears velocity on frozen axes. Enabling adds the body to the world, and
 * disabling or destroying it takes it out. Without a world the fields still keep their values.
 */
#include "platform/physics/PhysicsBody.h"

#include <cmath>

#include "WorldImpl.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

PhysicsBody::PhysicsBody() = default;

PhysicsBody::~PhysicsBody() {
    if (state_)
        if (PhysicsWorld* w = PhysicsWorld::Current()) w->Remove(*this);
}

// Does nothing until the body has simulation state, so setters may be called before it is enabled.
void PhysicsBody::Changed() {
    if (state_)
        if (PhysicsWorld* w = PhysicsWorld::Current()) w->Changed(*this);
}

// Callers test this before touching any field, so a refused vector leaves the body exactly as it
// was.
bool PhysicsBody::FiniteOrWarn(Vector3 v, const char* what) const {
    if (v.IsFinite()) return true;
    Log::Warning(std::string("Refused a non-finite ") + what + " for the body on \"" + Name() + "\"");
    return false;
}

void PhysicsBody::SetMass(float kg) {
    // NaN compares false with everything, so the sign test alone would let it through.
    if (!std::isfinite(kg) || kg <= 0) {
        Log::Warning("Refused mass " + std::to_string(kg) + " for the body on \"" + Name() +
                     "\": mass must be positive");
        return;
    }
    if (kg == mass_) return;
    mass_ = kg;
    Changed();
}

void PhysicsBody::SetKinematic(bool kinematic) {
    if (kinematic == kinematic_) return;
    kinematic_ = kinematic;
    // Only the switch back to dynamic asks for a wake, so that a resting body starts to respond to
    // forces again.
    if (!kinematic) wakeRequested_ = true;
    Changed();
}

void PhysicsBody::SetUseGravity(bool g) {
    if (g == useGravity_) return;
    useGravity_ = g;
    wakeRequested_ = true;
    Changed();
}

void PhysicsBody::SetDrag(float drag) {
    if (!std::isfinite(drag) || drag < 0) {
        Log::Warning("Refused drag " + std::to_string(drag) + " for the body on \"" + Name() + "\"");
        return;
    }
    drag_ = drag;
    Changed();
}

void PhysicsBody::SetAngularDrag(float drag) {
    if (!std::isfinite(drag) || drag < 0) {
        Log::Warning("Refused angular drag " + std::to_string(drag) + " for the body on \"" + Name() + "\"");
        return;
    }
    angularDrag_ = drag;
    Changed();
}

// Zeroes velocity per axis wherever that axis is frozen. Anything that writes velocity_ or
// angularVelocity_ from outside input must call this afterwards, or a frozen axis would keep
// moving.
void PhysicsBody::Constrain() {
    for (int i = 0; i < 3; ++i) {
        if (freezePos_[i]) velocity_[i] = 0;
        if (freezeRot_[i]) angularVelocity_[i] = 0;
    }
}

void PhysicsBody::SetVelocity(Vector3 v) {
    if (!FiniteOrWarn(v, "velocity")) return;
    velocity_ = v;
    Constrain();
    velocityDirty_ = true;
    wakeRequested_ = true;
}

void PhysicsBody::SetAngularVelocity(Vector3 w) {
    if (!FiniteOrWarn(w, "angular velocity")) return;
    angularVelocity_ = w;
    Constrain();
    velocityDirty_ = true;
    wakeRequested_ = true;
}

void PhysicsBody::SetFreezeRotation(bool x, bool y, bool z) {
    freezeRot_[0] = x, freezeRot_[1] = y, freezeRot_[2] = z;
    Constrain();
    velocityDirty_ = true;
    Changed();
}

void PhysicsBody::SetFreezePosition(bool x, bool y, bool z) {
    freezePos_[0] = x, freezePos_[1] = y, freezePos_[2] = z;
    Constrain();
    velocityDirty_ = true;
    Changed();
}

void PhysicsBody::AddForce(Vector3 f, ForceMode mode) {
    if (!FiniteOrWarn(f, "force")) return;
    if (kinematic_) return;
    switch (mode) {
        case ForceMode::Force: force_ += f; break;
        // Scaled by mass so it can share the force accumulator: 3 m/s² on a 2 kg body adds 6 N.
        case ForceMode::Acceleration: force_ += f * mass_; break;
        case ForceMode::Impulse:
            // Takes effect on the stored velocity at once: an impulse of 10 on a 5 kg body adds 2
            // m/s. SetMass refuses zero, which would break this division.
            velocity_ += f / mass_;
            velocityDirty_ = true;
            break;
        case ForceMode::VelocityChange:
            velocity_ += f;
            velocityDirty_ = true;
            break;
    }
    Constrain();
    wakeRequested_ = true;
}

void PhysicsBody::AddTorque(Vector3 t, ForceMode mode) {
    if (!FiniteOrWarn(t, "torque")) return;
    if (kinematic_) return;
    switch (mode) {
        // The inertia tensor lives in the simulation, so torques that depend
        // on it are handed over at the next step.
        case ForceMode::Force: torque_ += t; break;
        // One step's worth of turning is added straight to the velocity, since an angular
        // acceleration needs no inertia tensor.
        case ForceMode::Acceleration: angularVelocity_ += t * Engine::kPhysicsStep; velocityDirty_ = true; break;
        case ForceMode::Impulse: angularImpulse_ += t; break;
        case ForceMode::VelocityChange:
            angularVelocity_ += t;
            velocityDirty_ = true;
            break;
    }
    Constrain();
    wakeRequested_ = true;
}

void PhysicsBody::AddForceAtPosition(Vector3 f, Vector3 position, ForceMode mode) {
    // Both vectors are checked before either part is applied, so a bad position cannot leave the
    // push without its turn.
    if (!FiniteOrWarn(f, "force") || !FiniteOrWarn(position, "force position")) return;
    if (kinematic_) return;
    // The lever arm runs from the transform's position, so a force applied exactly there gives no
    // torque.
    Vector3 arm = position - GetTransform().Position();
    AddForce(f, mode);
    Vector3 torque = Vector3::Cross(arm, f);
    if (mode == ForceMode::Force || mode == ForceMode::Impulse) {
        AddTorque(torque, mode);
    } else {
        // Mass-independent modes turn by the torque an equivalent force would give.
        AddTorque(torque * mass_, mode == ForceMode::Acceleration ? ForceMode::Force : ForceMode::Impulse);
    }
}

void PhysicsBody::AddExplosionForce(float force, Vector3 centre, float radius, float upwardsModifier,
                                    ForceMode mode) {
    if (!std::isfinite(force) || !centre.IsFinite() || !std::isfinite(radius) || !std::isfinite(upwardsModifier)) {
        Log::Warning("Refused a non-finite explosion for the body on \"" + Name() + "\"");
        return;
    }
    if (kinematic_) return;
    Vector3 pos = GetTransform().Position();
    // Lowering the apparent source tilts the push upwards. It affects direction only; reach and
    // falloff below use the true centre. With a modifier of 2, a body 3 m to the side is pushed
    // along (3, 2, 0) before normalising.
    Vector3 from = centre - Vector3(0, upwardsModifier, 0);
    Vector3 d = pos - from;
    float dist = (pos - centre).Magnitude();
    if (radius > 0 && dist > radius) return;
    // Linear falloff from full strength at the centre to zero at the edge: radius 10 and distance
    // 4 give 0.6, so a force of 100 pushes with 60. A zero or negative radius means unlimited
    // reach at full strength.
    float scale = radius > 0 ? 1.0f - dist / radius : 1.0f;
    Vector3 dir = d.Normalized();
    // A body right at the shifted source has no direction away from it, so it goes straight up.
    if (dir == Vector3()) dir = Vector3::up();
    AddForce(dir * (force * scale), mode);
}

void PhysicsBody::MovePosition(Vector3 p) {
    if (!FiniteOrWarn(p, "position")) return;
    // Only records the target; a second call before it is consumed replaces the first.
    movePosition_ = p;
    hasMovePosition_ = true;
    wakeRequested_ = true;
}

void PhysicsBody::MoveRotation(Quaternion r) {
    // Finiteness comes first because a NaN dot product would pass the length test. That test is on
    // the squared length, so it refuses quaternions shorter than about 1e-6, which cannot be
    // normalised reliably.
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z) || !std::isfinite(r.w) ||
        Quaternion::Dot(r, r) < 1e-12f) {
        Log::Warning("Refused a bad rotation for the body on \"" + Name() + "\"");
        return;
    }
    moveRotation_ = r.Normalized();
    hasMoveRotation_ = true;
    wakeRequested_ = true;
}

bool PhysicsBody::IsSleeping() const {
    // The simulation's own state decides while the body is in the world; otherwise the answer is
    // the last Sleep() or WakeUp() request.
    if (state_ && state_->rb && state_->inWorld) return state_->rb->getActivationState() == ISLAND_SLEEPING;
    return sleepRequested_;
}

void PhysicsBody::WakeUp() {
    sleepRequested_ = false;
    wakeRequested_ = true;
    if (state_ && state_->rb) state_->rb->activate(true);
}

void PhysicsBody::Sleep() {
    // The two requests are kept exclusive: Sleep() and WakeUp() each clear the other's flag, so
    // the later call wins.
    wakeRequested_ = false;
    sleepRequested_ = true;
    velocity_ = angularVelocity_ = Vector3();
    velocityDirty_ = true;
    if (state_ && state_->rb) {
        state_->rb->setLinearVelocity(btVector3(0, 0, 0));
        state_->rb->setAngularVelocity(btVector3(0, 0, 0));
        state_->rb->setActivationState(ISLAND_SLEEPING);
    }
}

// Serves reading and writing alike: the visitor gets copies, and whatever it changed goes back
// through the setters, so loaded values meet the same checks as any others.
void PhysicsBody::VisitFields(FieldVisitor& v) {
    float m = mass_, d = drag_, ad = angularDrag_;
    bool k = kinematic_, g = useGravity_;
    bool fr[3] = {freezeRot_[0], freezeRot_[1], freezeRot_[2]};
    bool fp[3] = {freezePos_[0], freezePos_[1], freezePos_[2]};
    Vector3 vel = velocity_, ang = angularVelocity_;
    v("mass", m);
    v("drag", d);
    v("angularDrag", ad);
    v("isKinematic", k);
    v("useGravity", g);
    v("freezeRotationX", fr[0]);
    v("freezeRotationY", fr[1]);
    v("freezeRotationZ", fr[2]);
    v("freezePositionX", fp[0]);
    v("freezePositionY", fp[1]);
    v("freezePositionZ", fp[2]);
    v("velocity", vel);
    v("angularVelocity", ang);
    SetMass(m);
    // The drag setters call Changed() even for an equal value, so they are skipped when the
    // visitor changed nothing.
    if (d != drag_) SetDrag(d);
    if (ad != angularDrag_) SetAngularDrag(ad);
    SetKinematic(k);
    SetUseGravity(g);
    if (fr[0] != freezeRot_[0] || fr[1] != freezeRot_[1] || fr[2] != freezeRot_[2]) SetFreezeRotation(fr[0], fr[1], fr[2]);
    if (fp[0] != freezePos_[0] || fp[1] != freezePos_[1] || fp[2] != freezePos_[2]) SetFreezePosition(fp[0], fp[1], fp[2]);
    // Velocities come after the freeze flags so that the new constraints apply to them. The
    // comparison keeps a visitor that only reads from waking the body or marking its velocity
    // dirty.
    if (!(vel == velocity_)) SetVelocity(vel);
    if (!(ang == angularVelocity_)) SetAngularVelocity(ang);
}

void PhysicsBody::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Add(*this);
}

void PhysicsBody::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Remove(*this);
}

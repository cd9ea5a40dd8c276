/*
 * Keeps the target pose and tuning of a world-tied spring and turns frequency and damping ratio
 * into the stiffness and damping Bullet takes. WorldImpl::RebuildJoint reads the pose and these
 * constants when it builds the constraint. After that SetTarget moves the target inside the live
 * constraint, while the tuning setters store their values and call Changed(). VisitFields passes
 * edited values through the same setters and their checks.
 */
#include "platform/physics/SpringJoint.h"

#include <algorithm>
#include <cmath>

#include "WorldImpl.h"
#include "platform/log/Log.h"
#include "platform/scene/Time.h"

namespace {
// The angular spring treats the body as a ball of about 0.3 m radius:
// enough to turn a crate or a ragdoll's chest without spinning it wildly.
constexpr float kInertiaPerKg = 0.1f;

// Bullet softens a spring faster than a quarter radian per step; the
// damping is worked out for the frequency that is really used, so a
// critically damped spring stays critically damped instead of creeping.
float Omega(float hz) {
    float step = Time::FixedDeltaTime();
    float w = 2.0f * Mathf::PI * hz;
    // At a step of 0.02 s the cap is 0.25 / 0.02 = 12.5 rad/s, so the default 3 Hz (about 18.85
    // rad/s) is lowered to 12.5. A step of zero skips the cap and its division.
    return step > 0 ? std::min(w, 0.25f / step) : w;
}
}  // namespace

void SpringJoint::SetTarget(Vector3 position, Quaternion rotation) {
    // A quaternion of almost zero length cannot be normalized, so it is refused along with
    // non-finite values.
    if (!position.IsFinite() || !std::isfinite(rotation.x) || !std::isfinite(rotation.y) ||
        !std::isfinite(rotation.z) || !std::isfinite(rotation.w) || Quaternion::Dot(rotation, rotation) < 1e-12f) {
        Log::Warning("Refused a non-finite target for the " + Who());
        return;
    }
    targetPosition_ = position;
    targetRotation_ = rotation.Normalized();
    // With no constraint built yet, storing the pose is enough: RebuildJoint reads it later.
    if (!state_ || !state_->constraint) return;
    auto* spring = static_cast<btGeneric6DofSpring2Constraint*>(state_->constraint.get());
    // setFrames replaces both frames, so the anchor's frame is read back and passed in unchanged.
    btTransform inA = spring->getFrameOffsetA();
    spring->setFrames(inA, ToBt(targetPosition_, targetRotation_));
    // A sleeping body is not simulated and would ignore the new target.
    if (state_->a) state_->a->activate(true);
}

void SpringJoint::SetSpring(float frequencyHz, float dampingRatio) {
    if (!std::isfinite(frequencyHz) || frequencyHz <= 0 || !std::isfinite(dampingRatio) || dampingRatio < 0) {
        Log::Warning("Refused spring " + std::to_string(frequencyHz) + " Hz, damping " + std::to_string(dampingRatio) +
                     " for the " + Who() + ": the frequency must be positive and the damping not negative");
        return;
    }
    frequency_ = frequencyHz;
    dampingRatio_ = dampingRatio;
    Changed();
}

void SpringJoint::SetAngularSpring(float frequencyHz, float dampingRatio) {
    if (!std::isfinite(frequencyHz) || frequencyHz <= 0 || !std::isfinite(dampingRatio) || dampingRatio < 0) {
        Log::Warning("Refused angular spring " + std::to_string(frequencyHz) + " Hz for the " + Who() +
                     ": the frequency must be positive and the damping not negative");
        return;
    }
    angularFrequency_ = frequencyHz;
    angularDampingRatio_ = dampingRatio;
    Changed();
}

void SpringJoint::SetTunedMass(float kg) {
    if (!std::isfinite(kg) || kg < 0) {
        Log::Warning("Refused a tuned mass of " + std::to_string(kg) + " kg for the " + Who());
        return;
    }
    tunedMass_ = kg;
    Changed();
}

float SpringJoint::LinearStiffness(float bodyMass) const {
    float m = tunedMass_ > 0 ? tunedMass_ : bodyMass, w = Omega(frequency_);
    // For 10 kg and w capped at 12.5 this is 10 * 12.5 * 12.5 = 1562.5; LinearDamping at ratio 1
    // is then 2 * 10 * 12.5 = 250.
    return m * w * w;
}
float SpringJoint::LinearDamping(float bodyMass) const {
    float m = tunedMass_ > 0 ? tunedMass_ : bodyMass;
    return 2.0f * dampingRatio_ * m * Omega(frequency_);
}
float SpringJoint::AngularStiffness(float bodyMass) const {
    float i = (tunedMass_ > 0 ? tunedMass_ : bodyMass) * kInertiaPerKg, w = Omega(angularFrequency_);
    return i * w * w;
}
float SpringJoint::AngularDamping(float bodyMass) const {
    float i = (tunedMass_ > 0 ? tunedMass_ : bodyMass) * kInertiaPerKg;
    return 2.0f * angularDampingRatio_ * i * Omega(angularFrequency_);
}

void SpringJoint::VisitFields(FieldVisitor& v) {
    Joint::VisitFields(v);
    float f = frequency_, d = dampingRatio_, af = angularFrequency_, ad = angularDampingRatio_, m = tunedMass_;
    Vector3 p = targetPosition_;
    Quaternion r = targetRotation_;
    v("frequency", f);
    v("dampingRatio", d);
    v("angularFrequency", af);
    v("angularDampingRatio", ad);
    v("tunedMass", m);
    v("targetPosition", p);
    v("targetRotation", r);
    // Only changed values reach the setters, so a visitor that merely reads does not wake the body
    // through SetTarget. One bad value refuses its whole pair.
    if (f != frequency_ || d != dampingRatio_) SetSpring(f, d);
    if (af != angularFrequency_ || ad != angularDampingRatio_) SetAngularSpring(af, ad);
    if (m != tunedMass_) SetTunedMass(m);
    if (!(p == targetPosition_) || !(r == targetRotation_)) SetTarget(p, r);
}

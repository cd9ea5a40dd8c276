/*
 * Stores what a joint connects and how, and has the physics world build the constraint from it.
 * Enabling adds the joint to the current world, and disabling or destroying removes it. In
 * between, setters check and store values, then call Changed, which reaches the world only while
 * the joint has a record there. Hinge and cone joints add their angle limits on the same pattern.
 */
#include "platform/physics/Joint.h"

#include "WorldImpl.h"
#include "platform/log/Log.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneObject.h"

Joint::Joint() = default;

Joint::~Joint() {
    if (state_)
        if (PhysicsWorld* w = PhysicsWorld::Current()) w->Remove(*this);
}

std::string Joint::Who() const { return "joint on \"" + Name() + "\""; }

void Joint::Changed() {
    if (state_)
        if (PhysicsWorld* w = PhysicsWorld::Current()) w->Changed(*this);
}

void Joint::SetConnectedBody(PhysicsBody* body) {
    connectedBody_.Reset(body);
    // Remembers that a body was given, separately from the reference, so a vanished body can be
    // told from a joint tied to the world.
    connected_ = body != nullptr;
    Changed();
}

void Joint::SetAnchor(Vector3 anchor) {
    if (!anchor.IsFinite()) {
        Log::Warning("Refused a non-finite anchor for the " + Who());
        return;
    }
    anchor_ = anchor;
    Changed();
}

void Joint::SetAxis(Vector3 axis) {
    // The limit is on the squared length, so an axis shorter than about 0.00001 is refused. The
    // axis is stored as given, without being normalised.
    if (!axis.IsFinite() || axis.SqrMagnitude() < 1e-10f) {
        Log::Warning("Refused a zero or non-finite axis for the " + Who());
        return;
    }
    axis_ = axis;
    Changed();
}

bool Joint::IsBuilt() const { return state_ && state_->constraint; }

void Joint::VisitFields(FieldVisitor& v) {
    Ref<PhysicsBody> body = connectedBody_;
    Vector3 anchor = anchor_, axis = axis_;
    v("connectedBody", body);
    v("anchor", anchor);
    v("axis", axis);
    // These setters call Changed even for equal values, so only real differences are passed on. An
    // unchanged reference also leaves connected_ as it was.
    if (!(body == connectedBody_)) SetConnectedBody(body.Get());
    if (!(anchor == anchor_)) SetAnchor(anchor);
    if (!(axis == axis_)) SetAxis(axis);
}

void Joint::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Add(*this);
}

void Joint::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Remove(*this);
}

// ---- hinge ----------------------------------------------------------------

void HingeJoint::SetLimits(bool useLimits, float minAngle, float maxAngle) {
    // The angles are checked even when useLimits is false. Equal angles pass.
    if (!std::isfinite(minAngle) || !std::isfinite(maxAngle) || minAngle > maxAngle || minAngle < -180.0f ||
        maxAngle > 180.0f) {
        Log::Warning("Refused hinge limits " + std::to_string(minAngle) + " to " + std::to_string(maxAngle) +
                     " for the " + Who() + ": they must lie in [-180, 180] with min <= max");
        return;
    }
    useLimits_ = useLimits;
    minAngle_ = minAngle;
    maxAngle_ = maxAngle;
    Changed();
}

void HingeJoint::VisitFields(FieldVisitor& v) {
    Joint::VisitFields(v);
    bool use = useLimits_;
    float mn = minAngle_, mx = maxAngle_;
    v("useLimits", use);
    v("minAngle", mn);
    v("maxAngle", mx);
    // The three values go in together because min and max are judged as a pair: moving from
    // -90..90 to 100..120 one value at a time would fail at min 100 against max 90.
    if (use != useLimits_ || mn != minAngle_ || mx != maxAngle_) SetLimits(use, mn, mx);
}

// ---- cone and twist ---------------------------------------------------------

void ConeTwistJoint::SetLimits(float swing1, float swing2, float twist) {
    auto ok = [](float a) { return std::isfinite(a) && a >= 0.0f && a <= 180.0f; };
    if (!ok(swing1) || !ok(swing2) || !ok(twist)) {
        Log::Warning("Refused cone limits for the " + Who() + ": each must lie in [0, 180] degrees");
        return;
    }
    swing1_ = swing1;
    swing2_ = swing2;
    twist_ = twist;
    Changed();
}

void ConeTwistJoint::VisitFields(FieldVisitor& v) {
    Joint::VisitFields(v);
    float s1 = swing1_, s2 = swing2_, t = twist_;
    v("swing1", s1);
    v("swing2", s2);
    v("twist", t);
    if (s1 != swing1_ || s2 != swing2_ || t != twist_) SetLimits(s1, s2, t);
}

/*
 * Drives the NPC's body from its brain and its navigation agent. Tick turns the agent's desired
 * velocity and the brain's focus and strafing flags into damped blend parameters, OnRootMotion
 * hands the movement of the clips back to the agent as its velocity, and LateTick bends spine and
 * chest on top of the animated pose. A pending aim is granted in NavAnimSetup, and LateTick acts
 * on the brain's aiming flag from then on. The rotations read in OnCreate are the base LateTick
 * builds its aim on, so they must be read before any aim has bent the spine.
 */
#include "EnemyAnimation.h"

#include <algorithm>
#include <cmath>

#include "ai/ClassStats.h"
#include "ai/GeneralStats.h"
#include "ai/StateController.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/HumanoidRig.h"
#include "platform/physics/Collider.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/scene/Time.h"

namespace EnemyAI {

SceneObject* FindGunMuzzle(AnimationController* anim) {
    Transform* hand = anim ? anim->GetBoneTransform(HumanBone::RightHand) : nullptr;
    if (!hand) return nullptr;
    SceneObject& h = hand->Owner();
    for (int i = 0; i < h.ChildCount(); ++i)
        if (SceneObject* m = h.Child(i)->FindChild("muzzle")) return m;
    return nullptr;
}

Vector3 BodyCentre(SceneObject& target) {
    if (const HumanoidRig* rig = target.GetComponent<HumanoidRig>())
        if (SceneObject* chest = rig->Bone(HumanBone::Chest)) return chest->GetTransform().Position();
    // The first enabled collider replaces the default box instead of growing it, so that box has
    // no share in the centre.
    bool any = false;
    Bounds all;
    for (Collider* col : target.GetComponentsInChildren<Collider>()) {
        if (!col->Enabled()) continue;
        const Bounds b = col->WorldBounds();
        if (!any) all = b;
        else all.Encapsulate(b);
        any = true;
    }
    return any ? all.center : target.GetTransform().Position();
}

Vector3 AimPoint(const StateController& controller) {
    const Vector3 target = controller.personalTarget;
    if (!target.IsFinite()) return target;
    // Only the offset from the enemy's position to its body centre comes from the enemy: with
    // personalTarget (4, 0, 9) and a chest 1.3 above its position, the aim is (4, 1.3, 9), even if
    // the enemy has moved on since.
    if (SceneObject* enemy = controller.aimTarget.Get())
        return target + (BodyCentre(*enemy) - enemy->GetTransform().Position());
    return target;
}

void EnemyAnimation::VisitFields(FieldVisitor& v) {
    v("anim", anim);
    v("gunMuzzle", gunMuzzle);
    v("angularSpeed", angularSpeed);
    v("turnSpeed", turnSpeed, AtLeast(0));
}

void EnemyAnimation::OnCreate() {
    controller = GetComponent<StateController>();
    nav = GetComponent<NavAgent>();
    if (!anim) anim = GetComponent<AnimationController>();
    // Rotation comes from the clips and from this component.
    if (NavAgent* n = nav.Get()) n->updateRotation = false;

    AnimationController* a = anim.Get();
    Transform* hipsBone = a ? a->GetBoneTransform(HumanBone::Hips) : nullptr;
    Transform* spineBone = a ? a->GetBoneTransform(HumanBone::Spine) : nullptr;
    if (hipsBone) hips = &hipsBone->Owner();
    if (spineBone) {
        spine = &spineBone->Owner();
        // If the rig has a bone between hips and spine, that bone takes the place of the hips,
        // because it is what the spine directly turns against.
        if (spineBone->Parent() && spineBone->Parent() != hipsBone) hips = &spineBone->Parent()->Owner();
    }
    Transform* rootOfHips = hipsBone ? hipsBone->Parent() : nullptr;
    // The NPC's own transform is left out: its rotation is the current heading, which would
    // otherwise be added to every aim.
    initialRootRotation = rootOfHips && rootOfHips != &GetTransform() ? rootOfHips->LocalEulerAngles() : Vector3::zero();
    if (SceneObject* h = hips.Get()) initialHipsRotation = h->GetTransform().LocalEulerAngles();
    if (SceneObject* s = spine.Get()) initialSpineRotation = s->GetTransform().LocalEulerAngles();

    if (a) {
        a->SetTrigger("ChangeWeapon");
        StateController* c = controller.Get();
        a->SetInteger("Weapon", c && c->classStats ? static_cast<int>(c->classStats->weaponType) : 0);
    }
    if (!gunMuzzle) gunMuzzle = FindGunMuzzle(a);
    // The ragdoll is inert while the NPC lives.
    for (PhysicsBody* b : Owner().GetComponentsInChildren<PhysicsBody>(true)) b->SetKinematic(true);
}

// Takes back both a request still waiting and an aim already granted.
void EnemyAnimation::AbortPendingAim() {
    pendingAim = false;
    if (StateController* c = controller.Get()) c->SetAiming(false);
}

void EnemyAnimation::Tick() { NavAnimSetup(); }

void EnemyAnimation::NavAnimSetup() {
    StateController* c = controller.Get();
    NavAgent* n = nav.Get();
    if (!c) return;
    Transform& t = GetTransform();
    const Vector3 dv = n ? n->DesiredVelocity() : Vector3::zero();
    const Vector3 fwd = t.Forward();
    // Only the part along the facing counts: a velocity of 2 at 60 degrees to it gives 1. The sign
    // is lost here; H and V carry the direction.
    float speed = Vector3::Project(dv, fwd).Magnitude();
    float angle = 0;
    if (c->focusSight) {
        Vector3 toTarget = c->personalTarget - t.Position();
        toTarget.y = 0;
        angle = Vector3::SignedAngle(fwd, toTarget, Vector3::up());
        // Covers a share of the remaining turn each frame: 25 times a 0.02 s frame is half of it,
        // and frames of 0.04 s or longer finish it. A zero vector has no direction to look in.
        if (c->Strafing() && toTarget.SqrMagnitude() > 0) {
            float w = std::min(1.0f, turnSpeed * Time::DeltaTime());
            t.SetRotation(Quaternion::Lerp(t.Rotation(), Quaternion::LookRotation(toTarget), w));
        }
    } else if (dv.SqrMagnitude() >= 1e-10f) {
        angle = Vector3::SignedAngle(fwd, dv, Vector3::up());
    }
    const float deadzone = c->generalStats ? c->generalStats->angleDeadzone : 5;
    // Small errors are closed by snapping to the path, so the turn animation gets 0 and does not
    // jitter around the goal. While strafing this is skipped, and a pending aim goes on waiting.
    if (!c->Strafing() && std::fabs(angle) < deadzone) {
        if (dv.SqrMagnitude() > 0) t.SetRotation(Quaternion::LookRotation(dv));
        angle = 0;
        if (pendingAim && c->focusSight) {
            c->SetAiming(true);
            pendingAim = false;
        }
    }
    // Reduced to a pure direction, then seen from the body after any turn made above: moving along
    // world x while facing world z gives H 1 and V 0. Near-zero velocities become zero, not an
    // arbitrary direction.
    Vector3 flat(dv.x, 0, dv.z);
    flat = flat.Magnitude() < 1e-5f ? Vector3::zero() : flat.Normalized();
    Vector3 local = Quaternion::Inverse(t.Rotation()) * flat;
    // The agent's speed already carries the brain's speed multiplier, and the
    // clips play faster by the same "speedMultiplier": the blend takes the
    // undosed speed, so a dose of 2 runs twice as fast, not four times.
    if (c->SpeedMultiplier > 0) speed /= c->SpeedMultiplier;
    Setup(speed, angle, local);
}

void EnemyAnimation::Setup(float speed, float angle, Vector3 strafeDirection) {
    StateController* c = controller.Get();
    const GeneralStats* g = c && c->generalStats ? c->generalStats.Get() : nullptr;
    const float response = g ? g->angleResponseTime : 0.2f;
    // The speed that would close the angle in the response time: 90 degrees in 0.2 s is about 7.85
    // radians per second.
    angularSpeed = response > 0 ? angle * Mathf::Deg2Rad / response : 0;
    AnimationController* a = anim.Get();
    if (!a) return;
    const float dt = Time::DeltaTime();
    const float speedDamp = g ? g->speedDampTime : 0.4f;
    a->SetFloat("Speed", speed, speedDamp, dt);
    a->SetFloat("AngularSpeed", angularSpeed, g ? g->angularSpeedDampTime : 0.2f, dt);
    a->SetFloat("H", strafeDirection.x, speedDamp, dt);
    a->SetFloat("V", strafeDirection.z, speedDamp, dt);
}

void EnemyAnimation::OnRootMotion() {
    AnimationController* a = anim.Get();
    if (!a || Time::DeltaTime() <= 0 || Time::TimeScale() <= 0) return;
    // Walking speed comes from the clips; the agent follows.
    if (NavAgent* n = nav.Get()) n->SetVelocity(a->DeltaPosition() / Time::DeltaTime());
    // While strafing, NavAnimSetup keeps the body turned to the target, and the clips' rotation
    // would overwrite that.
    StateController* c = controller.Get();
    if (!(c && c->Strafing())) GetTransform().SetRotation(a->RootRotation());
}

void EnemyAnimation::LateTick() {
    StateController* c = controller.Get();
    SceneObject* spineObj = spine.Get();
    SceneObject* hipsObj = hips.Get();
    if (!c || !spineObj || !hipsObj) return;
    const ClassStats* cs = c->classStats.Get();
    const Vector3 aimOffset = cs ? cs->aimOffset : Vector3::zero();
    Transform& spineT = spineObj->GetTransform();
    Transform& hipsT = hipsObj->GetTransform();
    AnimationController* a = anim.Get();
    Transform* leftArm = a ? a->GetBoneTransform(HumanBone::LeftUpperArm) : nullptr;
    if (c->Aiming()) {
        const Vector3 aimPoint = AimPoint(*c);
        Vector3 look = aimPoint.IsFinite() ? aimPoint - spineT.Position() : Vector3::zero();
        Quaternion toTarget = look.SqrMagnitude() > 0 ? Quaternion::LookRotation(look) : spineT.Rotation();
        // Rebuilds the chain of joints down to the spine as if the body faced the target; the
        // spine's own initial rotation is multiplied on last, below.
        Quaternion T = toTarget * Quaternion::Euler(initialRootRotation) * Quaternion::Euler(initialHipsRotation) *
                       Quaternion::Euler(aimOffset);
        // The start moves along with each result, so the blend compounds: frames of 0.1 s weigh 0,
        // 0.1 and 0.2, which covers 28 percent of the way to a still target after three. From one
        // second on, R is simply T.
        Quaternion R = Quaternion::Slerp(lastRotation, T, std::min(1.0f, timeCountAim));
        float off = Quaternion::Angle(R, hipsT.Rotation());
        bool pointGun = false;
        // With the timer at 0, R equals lastRotation, so the 70 degree test measures the held aim,
        // not the wanted one, against the hips. Between 60 and 70 the spine just waits for the
        // body to come round.
        if (off > 60) {
            // Too far round for the spine: keep the last aim and blend again from it.
            if (timeCountAim == 0 && off > 70) c->StartRoutine(c->UnstuckAim(1));
            spineT.SetRotation(lastRotation * Quaternion::Euler(initialSpineRotation));
            timeCountAim = 0;
        } else {
            spineT.SetRotation(R * Quaternion::Euler(initialSpineRotation));
            lastRotation = R;
            timeCountAim += Time::DeltaTime();
            pointGun = true;
        }
        // Restarts the fade in the other branch, so lowering the gun begins with the whole aim
        // offset.
        timeCountGuard = 0;
        // Added to the current angles, so this counts on the clips writing the arm anew each
        // frame; otherwise the offset would pile up.
        if (leftArm) leftArm->SetLocalEulerAngles(leftArm->LocalEulerAngles() + (cs ? cs->leftArmAim : Vector3::zero()));
        // Settles with the spine's blend, and waits while the spine holds back.
        if (pointGun && aimPoint.IsFinite()) PointGun(aimPoint, std::min(1.0f, timeCountAim));
    } else {
        // Follows the hips while not aiming, so the next aim sets out from the body's heading and
        // not from an old target.
        lastRotation = hipsT.Rotation();
        // Lets the aim offset fade out over the first second without aiming; after 0.25 s three
        // quarters of it is left.
        Quaternion fade = Quaternion::Slerp(Quaternion::Euler(aimOffset), Quaternion::identity(),
                                            std::min(1.0f, timeCountGuard));
        spineT.SetRotation(spineT.Rotation() * fade);
        timeCountGuard += Time::DeltaTime();
        if (leftArm)
            leftArm->SetLocalEulerAngles(leftArm->LocalEulerAngles() + (cs ? cs->leftArmGuard : Vector3::zero()));
    }
}

void EnemyAnimation::PointGun(Vector3 at, float weight) {
    SceneObject* muzzle = gunMuzzle.Get();
    AnimationController* a = anim.Get();
    Transform* chest = a ? a->GetBoneTransform(HumanBone::Chest) : nullptr;
    // A muzzle that does not hang below the chest would not move with it, and the passes below
    // could never converge.
    if (!muzzle || !chest || weight <= 0 || !muzzle->GetTransform().IsChildOf(chest)) return;
    Transform& m = muzzle->GetTransform();
    // Turning the chest swings the muzzle round with it, so the turn is
    // refined until the barrel is within a tenth of a degree; close targets
    // (where the swing matters most) take the most passes.
    for (int pass = 0; pass < 8; ++pass) {
        // Closer than 0.1 to the muzzle, the direction is too unsteady to turn by.
        const Vector3 wanted = at - m.Position();
        if (wanted.SqrMagnitude() < 0.01f) return;
        // The muzzle's right axis points back along the barrel.
        const Vector3 barrel = -m.Right();
        if (Vector3::Angle(barrel, wanted) < 0.1f) return;
        const Quaternion fix = Quaternion::FromToRotation(barrel, wanted);
        // The turn is in world space, hence on the left. A weight below 1 applies anew in each
        // pass: at 0.5, an error of 20 degrees falls to about 0.08 after eight passes, leaving the
        // muzzle's swing aside.
        chest->SetRotation(Quaternion::Slerp(Quaternion::identity(), fix, weight) * chest->Rotation());
    }
}

}  // namespace EnemyAI

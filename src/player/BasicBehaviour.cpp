/*
 * Arbitrates between the player's behaviours and turns input into animation, camera and body
 * state. Tick refreshes h, v, sprint and the grounded flag, which OnRootMotion later reads to
 * decide whether the clips may drive the body. PhysicsTick and LateTick make the same choice from
 * three pieces of shared state: the current code, the temporary lock and the override list.
 * Behaviours change that state through the register, override and lock calls, and leave their
 * heading in lastDirection for Repositioning. References can become null at run time, so they are
 * tested at each use.
 */
#include "BasicBehaviour.h"

#include <algorithm>

#include "GenericBehaviour.h"
#include "player/camera/ThirdPersonOrbitCam.h"
#include "platform/anim/AnimationController.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Time.h"
#include "platform/ui/Joystick.h"

namespace {
// Damping time of the "H" and "V" parameters, seconds.
constexpr float kAxisDampTime = 0.1f;
// The stick drives a sprint when pushed beyond this share of its range.
constexpr float kStickSprint = 0.9f;
// How far below the origin ground still counts, metres.
constexpr float kGroundMargin = 0.2f;
}  // namespace

void BasicBehaviour::VisitFields(FieldVisitor& fields) {
    fields("MoveJoystick", MoveJoystick);
    fields("playerCamera", playerCamera);
    fields("turnSmoothing", turnSmoothing, Between(0, 1));
    fields("sprintFOV", sprintFOV, Between(1, 179));
    fields("sprintButton", sprintButton);
    fields("anim", anim);
}

// Caches the camera script once found. A playerCamera that is set but lacks the component gives
// null, without falling back to the shared instance, so callers must test the result.
ThirdPersonOrbitCam* BasicBehaviour::GetCamScript() const {
    if (ThirdPersonOrbitCam* c = camScript_.Get()) return c;
    // The camera may be created after the player: look again until found.
    if (SceneObject* o = playerCamera.Get()) camScript_ = o->GetComponent<ThirdPersonOrbitCam>();
    else camScript_ = ThirdPersonOrbitCam::instance;
    return camScript_.Get();
}

void BasicBehaviour::OnCreate() {
    // Anything subscribed or overriding before this point is dropped, so behaviours must register
    // after the manager's OnCreate.
    behaviours.clear();
    overridingBehaviours.clear();
    hFloat = AnimationController::ParameterId("H");
    vFloat = AnimationController::ParameterId("V");
    groundedBool = AnimationController::ParameterId("Grounded");
    if (!anim) anim = GetComponent<AnimationController>();
    GetCamScript();
    rBody = GetComponent<PhysicsBody>();
    TakeColliderExtents();
}

void BasicBehaviour::OnStart() {
    // Second try for a collider that gave no size in OnCreate; with a zero extent IsGrounded is
    // false.
    if (colExtents.x <= 0) TakeColliderExtents();
    GetCamScript();
}

void BasicBehaviour::OnDisable() {
    h = v = 0;
    sprint = false;
    // The clips would otherwise go on walking the body with the last input.
    if (AnimationController* a = anim.Get()) {
        a->SetFloat(hFloat, 0);
        a->SetFloat(vFloat, 0);
        a->SetFloat(AnimationController::ParameterId("Speed"), 0);
    }
    // Tick is what normally ends the sprint view, so it has to be undone here when the manager is
    // switched off in mid-sprint.
    if (changedFOV) {
        if (ThirdPersonOrbitCam* cam = GetCamScript()) cam->ResetFOV();
        changedFOV = false;
    }
    if (PhysicsBody* body = rBody.Get()) {
        Vector3 vel = body->Velocity();
        // The vertical part stays, so a character switched off in the air goes on falling.
        body->SetVelocity({0, vel.y, 0});
    }
}

void BasicBehaviour::TakeColliderExtents() {
    if (Collider* c = GetComponent<Collider>()) colExtents = c->WorldBounds().extents;
}

Joystick* BasicBehaviour::Stick() {
    if (!MoveJoystick && !stickSearched_) {
        // Set before the search, so a scene without a stick is searched once and not every frame.
        // A stick created later has to be assigned to MoveJoystick.
        stickSearched_ = true;
        MoveJoystick = Engine::Get().FindObjectOfType<Joystick>();
    }
    return MoveJoystick.Get();
}

void BasicBehaviour::Tick() {
    if (Input::GetKeyDown("w") || Input::GetKeyDown("a") || Input::GetKeyDown("s") || Input::GetKeyDown("d"))
        isPC = true;

    if (isPC) {
        h = Input::GetAxis("Horizontal");
        v = Input::GetAxis("Vertical");
    } else {
        Vector2 dir;
        if (Joystick* stick = Stick()) dir = stick->Direction();
        if (dir.x == 0 && dir.y == 0) dir = {Input::GetAxis("Horizontal"), Input::GetAxis("Vertical")};
        h = std::clamp(dir.x, -1.0f, 1.0f);
        v = std::clamp(dir.y, -1.0f, 1.0f);
        // Measured on the unclamped vector: (0.8, 0.6) has length 1 and sprints, (0.5, 0.5) has
        // about 0.71 and does not.
        sprint = dir.Magnitude() > kStickSprint;
    }
    AnimationController* a = anim.Get();
    if (a) {
        a->SetFloat(hFloat, h, kAxisDampTime, Time::DeltaTime());
        a->SetFloat(vFloat, v, kAxisDampTime, Time::DeltaTime());
    }
    if (isPC) sprint = Input::GetButton(sprintButton);

    if (ThirdPersonOrbitCam* cam = GetCamScript()) {
        // Must come after h, v and sprint are set, since IsSprinting reads all three. changedFOV
        // makes the reset happen once when the sprint ends, instead of on each frame without one.
        if (IsSprinting()) {
            changedFOV = true;
            cam->targetFOV = sprintFOV;
        } else if (changedFOV) {
            cam->ResetFOV();
            changedFOV = false;
        }
    }
    // Kept in a field so that the animation parameter and OnRootMotion work from the same answer.
    groundedNow_ = IsGrounded();
    if (a) a->SetBool(groundedBool, groundedNow_);
}

void BasicBehaviour::PhysicsTick() {
    bool ran = false;
    // The lock outranks overrides: they stay in the list but are paused until it is released.
    if (behaviourLocked > 0 || overridingBehaviours.empty()) {
        for (auto& ref : behaviours) {
            GenericBehaviour* b = ref.Get();
            if (b && b->IsActiveAndEnabled() && b->GetBehaviourCode() == currentBehaviour) {
                b->LocalFixedUpdate();
                ran = true;
            }
        }
    } else {
        // A copy: an override may revoke itself while it runs.
        auto list = overridingBehaviours;
        for (auto& ref : list)
            if (GenericBehaviour* b = ref.Get()) b->LocalFixedUpdate();
    }
    // ran also stays false when overrides ran, hence the second test.
    if (!ran && overridingBehaviours.empty()) {
        if (PhysicsBody* body = rBody.Get()) body->SetUseGravity(true);
        Repositioning();
    }
}

void BasicBehaviour::LateTick() {
    if (behaviourLocked > 0 || overridingBehaviours.empty()) {
        for (auto& ref : behaviours) {
            GenericBehaviour* b = ref.Get();
            if (b && b->IsActiveAndEnabled() && b->GetBehaviourCode() == currentBehaviour) b->LocalLateUpdate();
        }
    } else {
        // Copied for the same reason as in PhysicsTick: erasing from the list during the loop
        // would invalidate its iterators.
        auto list = overridingBehaviours;
        for (auto& ref : list)
            if (GenericBehaviour* b = ref.Get()) b->LocalLateUpdate();
    }
}

void BasicBehaviour::OnRootMotion() {
    AnimationController* a = anim.Get();
    PhysicsBody* body = rBody.Get();
    if (!a) return;
    Vector3 clipVelocity = a->Velocity();
    // Claimed before the airborne return below, so this happens in the air as well as on the
    // ground.
    a->ClaimRootMotion();
    // In the air (a jump, or walking off a ledge) the body keeps the momentum
    // it had; on the ground the clips set the pace and the physics the height.
    if (!body || !groundedNow_ || a->GetBool("Jump")) return;
    Vector3 vel = body->Velocity();
    body->SetVelocity({clipVelocity.x, vel.y, clipVelocity.z});
}

// A behaviour subscribed twice is also run twice per tick while its code is current.
void BasicBehaviour::SubscribeBehaviour(GenericBehaviour* behaviour) { behaviours.emplace_back(behaviour); }

void BasicBehaviour::RegisterDefaultBehaviour(int behaviourCode) {
    defaultBehaviour = behaviourCode;
    currentBehaviour = behaviourCode;
}

// The first to register wins. With default 1, registering 2 makes 2 current, registering 3 then
// changes nothing, and unregistering 2 returns to 1.
void BasicBehaviour::RegisterBehaviour(int behaviourCode) {
    if (currentBehaviour == defaultBehaviour) currentBehaviour = behaviourCode;
}

void BasicBehaviour::UnregisterBehaviour(int behaviourCode) {
    if (currentBehaviour == behaviourCode) currentBehaviour = defaultBehaviour;
}

bool BasicBehaviour::OverrideWithBehaviour(GenericBehaviour* behaviour) {
    if (!behaviour || IsOverriding(behaviour)) return false;
    if (overridingBehaviours.empty()) {
        for (auto& ref : behaviours) {
            GenericBehaviour* b = ref.Get();
            if (b && b->IsActiveAndEnabled() && b->GetBehaviourCode() == currentBehaviour) {
                // Called before the new entry is added, so IsOverriding() is still false inside
                // OnOverride. The first match alone is told.
                b->OnOverride();
                break;
            }
        }
    }
    overridingBehaviours.emplace_back(behaviour);
    return true;
}

bool BasicBehaviour::RevokeOverridingBehaviour(GenericBehaviour* behaviour) {
    auto it = std::find_if(overridingBehaviours.begin(), overridingBehaviours.end(),
                           [&](const Ref<GenericBehaviour>& r) { return r.Get() == behaviour; });
    if (it == overridingBehaviours.end()) return false;
    // The remaining overrides keep their order. Once the list is empty, the next tick goes back to
    // the current behaviour without a callback.
    overridingBehaviours.erase(it);
    return true;
}

bool BasicBehaviour::IsOverriding(const GenericBehaviour* behaviour) const {
    if (!behaviour) return !overridingBehaviours.empty();
    return std::any_of(overridingBehaviours.begin(), overridingBehaviours.end(),
                       [&](const Ref<GenericBehaviour>& r) { return r.Get() == behaviour; });
}

// True when somebody else holds the lock. With 5 holding it, asking as 5 gives false, and asking
// as 3 or with the default 0 gives true. Zero means free, so a behaviour with code 0 cannot hold
// it.
bool BasicBehaviour::GetTempLockStatus(int behaviourCodeIgnoreSelf) const {
    return behaviourLocked != 0 && behaviourLocked != behaviourCodeIgnoreSelf;
}

void BasicBehaviour::LockTempBehaviour(int behaviourCode) {
    // A second caller is ignored while the lock is held, and the unlock below works for the
    // holder's code alone.
    if (behaviourLocked == 0) behaviourLocked = behaviourCode;
}

void BasicBehaviour::UnlockTempBehaviour(int behaviourCode) {
    if (behaviourLocked == behaviourCode) behaviourLocked = 0;
}

// One refusal is enough, even from a subscribed behaviour that is not current. Overrides are asked
// separately because they need not be subscribed.
bool BasicBehaviour::CanSprint() const {
    for (auto& r : behaviours)
        if (GenericBehaviour* b = r.Get(); b && !b->AllowSprint()) return false;
    for (auto& r : overridingBehaviours)
        if (GenericBehaviour* b = r.Get(); b && !b->AllowSprint()) return false;
    return true;
}

bool BasicBehaviour::IsSprinting() const { return sprint && IsMoving() && CanSprint(); }

void BasicBehaviour::Repositioning() {
    if (lastDirection.SqrMagnitude() < 1e-10f) return;
    lastDirection.y = 0;
    // Tested again after flattening: a purely vertical direction leaves no heading to look along.
    if (lastDirection.SqrMagnitude() < 1e-10f) return;
    Quaternion target = Quaternion::LookRotation(lastDirection, Vector3::up());
    // A fixed share per call, not scaled by time, so the turn speed depends on the call rate. At
    // 0.06 a 90 degree turn starts with 5.4 degrees, then about 5.1.
    Quaternion turned = Quaternion::Slerp(GetTransform().Rotation(), target, turnSmoothing);
    if (PhysicsBody* body = rBody.Get()) body->MoveRotation(turned);
    else GetTransform().SetRotation(turned);
}

bool BasicBehaviour::IsGrounded() const {
    float r = colExtents.x;
    if (r <= 0) return false;
    // With a radius of 0.3 the centre starts 0.6 up and the sphere's underside 0.3 up, clear of
    // the floor. The cast of 0.5 then takes the underside to 0.2 below the origin.
    Vector3 origin = GetTransform().Position() + Vector3::up() * (2 * r);
    RaycastHit hit;
    return Physics::SphereCast(origin, r, Vector3::down(), hit, r + kGroundMargin);
}

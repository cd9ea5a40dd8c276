/*
 * Turns the player, sets the pace of the walk and carries out jumps. Tick only gathers input,
 * adding wheel turns to wheel_ and setting jump; LocalFixedUpdate uses both up on the physics
 * tick. The pace goes to the animation controller as a parameter, and the body is given forces
 * only during a jump. The collision hooks share isColliding and the capsule's friction with
 * JumpManagement, so changes to one affect the other.
 */
#include "MoveBehaviour.h"

#include "WheelUse.h"

#include <algorithm>
#include <cmath>

#include "BasicBehaviour.h"
#include "player/camera/ThirdPersonOrbitCam.h"
#include "platform/anim/AnimationController.h"
#include "platform/input/Input.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/render/Camera.h"
#include "platform/scene/Time.h"

namespace {
// "Speed" above this makes a jump a moving one (with an impulse).
constexpr float kMovingJumpSpeed = 0.1f;
// A contact normal whose y is at most this is a wall.
constexpr float kWallNormalY = 0.1f;
// Stick or key input beyond this on an axis turns by the input alone.
constexpr float kFullInput = 0.9f;

// A direction pointing almost straight up or down has no usable flat part and gives zero; Rotating
// then leaves the facing alone, and a push along it has no effect.
Vector3 FlatForward(const Transform& t) {
    Vector3 f = t.Forward();
    f.y = 0;
    return f.Magnitude() > 1e-5f ? f.Normalized() : Vector3::zero();
}
}  // namespace

void MoveBehaviour::VisitFields(FieldVisitor& v) {
    v("walkSpeed", walkSpeed, AtLeast(0));
    v("runSpeed", runSpeed, AtLeast(0));
    v("sprintSpeed", sprintSpeed, AtLeast(0));
    v("speedDampTime", speedDampTime, AtLeast(0));
    v("jumpButton", jumpButton);
    v("jumpHeight", jumpHeight, AtLeast(0));
    v("jumpInertialForce", jumpInertialForce, AtLeast(0));
}

void MoveBehaviour::OnStart() {
    speedMultiplier = 1;
    jumpBool = AnimationController::ParameterId("Jump");
    groundedBool = AnimationController::ParameterId("Grounded");
    BasicBehaviour* manager = behaviourManager.Get();
    if (manager) {
        if (AnimationController* a = manager->GetAnim()) a->SetBool(groundedBool, true);
        manager->SubscribeBehaviour(this);
        manager->RegisterDefaultBehaviour(behaviourCode);
    }
    // The pace starts at its upper limit, so positive wheel input changes nothing until the pace
    // has been lowered.
    speedSeeker = runSpeed;
}

void MoveBehaviour::Tick() {
    // While game time stands still no game key acts, the wheel included.
    if (WheelRoute::GameStopped()) return;
    // Summed because several frames can pass between two physics steps; MovementManagement applies
    // the sum and clears it.
    if (WheelRoute::Is(WheelUse::WalkSpeed, &Owner())) wheel_ += Input::GetAxis("Mouse ScrollWheel");
    // The press is caught in the frame tick and remembered in jump, since it lasts one frame and a
    // physics step may not fall in it.
    if (!jump && Input::GetButtonDown(jumpButton)) RequestJump();
}

void MoveBehaviour::Jump() {
    if (!jump) RequestJump();
}

void MoveBehaviour::RequestJump() {
    BasicBehaviour* manager = behaviourManager.Get();
    if (manager && manager->IsActiveAndEnabled() && manager->IsCurrentBehaviour(behaviourCode) &&
        !manager->IsOverriding())
        jump = true;
}

void MoveBehaviour::LocalFixedUpdate() {
    BasicBehaviour* manager = behaviourManager.Get();
    if (!manager) return;
    // Goes first because it writes the Speed parameter that JumpManagement reads to tell a moving
    // jump from a standing one.
    MovementManagement(manager->GetH(), manager->GetV());
    JumpManagement();
}

void MoveBehaviour::MovementManagement(float horizontal, float vertical) {
    BasicBehaviour* manager = behaviourManager.Get();
    if (!manager) return;
    PhysicsBody* body = manager->GetRigidBody();
    AnimationController* a = manager->GetAnim();
    if (body) {
        if (manager->IsGrounded()) {
            body->SetUseGravity(true);
        } else if (!(a && a->GetBool(jumpBool)) && body->Velocity().y > 0) {
            // Running up a slope must not launch the body off its top.
            Vector3 vel = body->Velocity();
            body->SetVelocity({vel.x, 0, vel.z});
        }
    }
    Rotating(horizontal, vertical);

    // Two keys held together have length 1.41 and are cut to 1, so diagonals are no faster; a
    // half-pushed stick keeps 0.5 and gives half the pace.
    speed = std::min(Vector2(horizontal, vertical).Magnitude(), 1.0f);
    // std::clamp requires walkSpeed to be no greater than runSpeed, so content has to keep them in
    // that order.
    speedSeeker = std::clamp(speedSeeker + wheel_, walkSpeed, runSpeed);
    wheel_ = 0;
    speed *= speedSeeker;
    // Sprinting replaces both the wheel's pace and the stick's share of it.
    if (manager->IsSprinting()) speed = sprintSpeed;
    if (a) {
        a->SetFloat(speedFloat, speed, speedDampTime, Time::DeltaTime());
        a->SetFloat("speedMultiplier", speedMultiplier, speedDampTime, Time::DeltaTime());
    }
}

Vector3 MoveBehaviour::Rotating(float horizontal, float vertical) {
    BasicBehaviour* manager = behaviourManager.Get();
    if (!manager) return {};
    Vector3 forward;
    if (ThirdPersonOrbitCam* cam = manager->GetCamScript()) forward = FlatForward(cam->GetTransform());
    else if (Camera* main = Camera::Main()) forward = FlatForward(main->GetTransform());
    // Forward turned a quarter about the up axis: (0, 0, 1) gives (1, 0, 0).
    Vector3 right{forward.z, 0, -forward.x};
    Vector3 target = forward * vertical + right * horizontal;

    if (manager->IsMoving() && target.SqrMagnitude() > 0) {
        Quaternion look = Quaternion::LookRotation(target, Vector3::up());
        // Each step covers the share turnSmoothing of the angle still left, so the turn slows down
        // as it nears the target.
        Quaternion turned = Quaternion::Slerp(GetTransform().Rotation(), look, manager->turnSmoothing);
        if (PhysicsBody* body = manager->GetRigidBody()) body->MoveRotation(turned);
        else GetTransform().SetRotation(turned);
        manager->SetLastDirection(target);
    }
    // One axis beyond 0.9 is enough to skip this; with weaker or no input the manager's
    // Repositioning has its say.
    if (!(std::fabs(horizontal) > kFullInput || std::fabs(vertical) > kFullInput)) manager->Repositioning();
    return target;
}

// The animation parameter "Jump" tells the two phases apart: take-off while it is false, flight
// and landing while it is true.
void MoveBehaviour::JumpManagement() {
    BasicBehaviour* manager = behaviourManager.Get();
    if (!manager) return;
    AnimationController* a = manager->GetAnim();
    PhysicsBody* body = manager->GetRigidBody();
    const bool jumping = a && a->GetBool(jumpBool);
    const float g = std::fabs(Physics::Gravity().y);
    if (jump && !jumping && manager->IsGrounded()) {
        // Held for the whole flight: the forward push below depends on this lock, and the landing
        // branch releases it with the same code.
        manager->LockTempBehaviour(behaviourCode);
        if (a) a->SetBool(jumpBool, true);
        // A standing jump keeps 0, so the flight branch does not carry it forward.
        takeOffSpeed_ = 0;
        if (a && a->GetFloat(speedFloat) > kMovingJumpSpeed && body) {
            SetFrictions(0);
            Vector3 vel = body->Velocity();
            // The pace the clips were running at counts even when a ledge or
            // a wall held the body back, so a jump against a ledge carries
            // the character over it.
            const Vector3 fwd = FlatForward(GetTransform());
            takeOffSpeed_ = std::max({0.0f, Vector3::Dot({vel.x, 0, vel.z}, fwd), Vector3::Dot(a->Velocity(), fwd)});
            // Vertical speed is cleared so that the launch alone decides the height. The launch
            // speed is the root of 2 * g * height: with g 9.81 and jumpHeight 1.5 it is about 5.4.
            body->SetVelocity({vel.x, 0, vel.z});
            body->AddForce(Vector3::up() * std::sqrt(2 * g * jumpHeight), ForceMode::VelocityChange);
        }
    } else if (jumping) {
        const bool grounded = manager->IsGrounded();
        if (body && !grounded && !isColliding && manager->GetTempLockStatus()) {
            Vector3 fwd = FlatForward(GetTransform());
            float push = jumpInertialForce * Physics::Gravity().Magnitude() * sprintSpeed;
            // Never beyond the take-off speed along the facing.
            float along = Vector3::Dot(body->Velocity(), fwd);
            // The acceleration that would reach the take-off speed in a single step: 5 wanted, 4.9
            // reached and a step of 0.02 give 5. A body that is already faster gives a negative
            // value, which the clamp turns into no push, not a brake.
            float room = (takeOffSpeed_ - along) / std::max(Time::DeltaTime(), 1e-4f);
            push = std::clamp(room, 0.0f, push);
            if (push > 0) body->AddForce(fwd * push, ForceMode::Acceleration);
        }
        // Ground contact alone is not enough, since the player may still count as grounded just
        // after take-off, while rising.
        if (body && body->Velocity().y < 0 && grounded) {
            if (a) a->SetBool(groundedBool, true);
            SetFrictions(kFriction);
            // It stayed true from the request until now, so Tick and Jump took no second request
            // during the flight.
            jump = false;
            if (a) a->SetBool(jumpBool, false);
            manager->UnlockTempBehaviour(behaviourCode);
        }
    }
}

CapsuleCollider* MoveBehaviour::Capsule() {
    if (!capsule_) capsule_ = GetComponent<CapsuleCollider>();
    return capsule_.Get();
}

void MoveBehaviour::SetFrictions(float friction) {
    CapsuleCollider* c = Capsule();
    if (!c) return;
    PhysicsMaterial m = c->Material();
    // OnCollisionStay asks for the same friction again and again along a wall; this avoids setting
    // the material each time.
    if (m.dynamicFriction == friction && m.staticFriction == friction) return;
    m.dynamicFriction = friction;
    m.staticFriction = friction;
    c->SetMaterial(m);
}

void MoveBehaviour::OnCollisionBegin(const Collision& collision) { OnCollisionStay(collision); }

void MoveBehaviour::OnCollisionStay(const Collision& collision) {
    // While this is set, JumpManagement gives no forward push, so a jump does not press the body
    // against what it touches.
    isColliding = true;
    BasicBehaviour* manager = behaviourManager.Get();
    // Judges the first contact only, and tests for an empty list before reading it. A normal's y
    // is 1 on a flat floor and 0 on an upright wall; without friction the player slides down the
    // wall and does not hang on it.
    if (manager && manager->IsCurrentBehaviour(behaviourCode) && !collision.contacts.empty() &&
        collision.contacts[0].normal.y <= kWallNormalY)
        SetFrictions(0);
}

void MoveBehaviour::OnCollisionEnd(const Collision&) {
    // The end of any one contact clears the flag; a contact that goes on sets it again at its next
    // stay call.
    isColliding = false;
    SetFrictions(kFriction);
}

#pragma once
// The player's default behaviour: walking, running and sprinting on the
// ground, and jumping. It turns the body towards the movement input taken
// relative to the camera and sets the animation's "Speed" (the speed level
// chosen with the scroll wheel, between walkSpeed and runSpeed, or
// sprintSpeed while sprinting) and "speedMultiplier"; the clips' root motion
// moves the body (see BasicBehaviour). Jumps are velocity changes: a moving
// jump (Speed above 0.1) leaves the ground at sqrt(2 × |gravity| ×
// jumpHeight), 5.42 m/s with the defaults, and takes the manager's
// temporary lock until it lands, so aiming cannot take over in the air; a
// jump from standing plays the jump but adds no impulse.
//
// While airborne and touching nothing the body is pushed along its facing
// with jumpInertialForce × |gravity| × sprintSpeed, but never faster forward
// than it was running when it left the ground (the clips' pace, even if a
// ledge held the body back): the push keeps the take-off momentum rather
// than adding to it. Against a wall (a contact normal with y at most 0.1) the
// capsule's frictions drop to 0 so it slides; they return to 0.6 when the
// contact ends and on landing.
//
// The wheel is read every frame and its turns are added up until the next
// physics step takes them, so no notch is lost on a frame without a step nor
// counted twice on a frame with two. Only turns the wheel gives the walking
// speed count (see WheelUse.h: with a weapon in hand or the spawner as the
// tool the same turn does something else), and while game time stands still
// neither the wheel nor the jump button is read.
#include <string>

#include "GenericBehaviour.h"

class CapsuleCollider;

class MoveBehaviour : public GenericBehaviour {
public:
    float walkSpeed = 0.15f;
    float runSpeed = 1.0f;
    float sprintSpeed = 2.0f;
    float speedDampTime = 0.1f;
    std::string jumpButton = "Jump";
    float jumpHeight = 1.5f;          // metres; the jump syringe multiplies it
    float jumpInertialForce = 10;
    float speedMultiplier = 1;        // the speed syringe multiplies it

    float speed = 0;
    float speedSeeker = 1;
    int jumpBool = 0, groundedBool = 0;
    bool jump = false;
    bool isColliding = false;

    // The frictions of the capsule on the ground and away from walls.
    static constexpr float kFriction = 0.6f;

    // An on-screen jump button: the same request as the jump button.
    void Jump();
    void LocalFixedUpdate() override;
    void MovementManagement(float horizontal, float vertical);
    Vector3 Rotating(float horizontal, float vertical);
    void JumpManagement();

    void VisitFields(FieldVisitor& v) override;
    void OnCollisionBegin(const Collision& collision) override;
    void OnCollisionStay(const Collision& collision) override;
    void OnCollisionEnd(const Collision& collision) override;

protected:
    void OnStart() override;
    void Tick() override;

private:
    void RequestJump();
    void SetFrictions(float friction);
    CapsuleCollider* Capsule();
    Ref<CapsuleCollider> capsule_;
    float takeOffSpeed_ = 0;  // horizontal speed along the facing at take-off
    float wheel_ = 0;         // wheel turned since the last physics step
};

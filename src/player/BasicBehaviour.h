#pragma once
// The player's behaviour manager. Once per frame it reads the movement input
// (the on-screen stick, or the Horizontal and Vertical axes once a W, A, S or
// D press has switched the run to keyboard mode for good), feeds the shared
// animation parameters "H", "V" and "Grounded", and widens the camera's field
// of view while sprinting. In the physics and late ticks it picks which of
// its behaviours runs:
//   - while a behaviour holds the temporary lock (a jump in the air), or no
//     override is active: every subscribed behaviour that is active, enabled
//     and whose code is the current one;
//   - otherwise every overriding behaviour, in the order they were added.
// When nothing ran in a physics tick and no override is active, gravity is
// switched back on and the body keeps turning towards the last direction.
//
// The body's ground speed comes from the animation's root motion: while
// grounded and not jumping the manager gives the body the clips' horizontal
// velocity (its vertical velocity stays the physics'), so walls stop the
// character through the physics instead of a teleport.
//
// Switched off (the spectator camera does so), the manager lets go of the
// input: the character stands, the sprint view ends, and its behaviours take
// no jump or aim request until it is switched on again.
//
// Registration and the lock follow fixed rules (see each call); they never
// fail and need no checks. On a phone the stick's x and y are h and v, and
// sprint is on when the stick is pushed beyond 0.9 of its range; without a
// stick, or while it is let go, a gamepad stick (the same axes) stands in.
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

class AnimationController;
class GenericBehaviour;
class Joystick;
class PhysicsBody;
class ThirdPersonOrbitCam;

class BasicBehaviour : public Component {
public:
    // Settings.
    Ref<Joystick> MoveJoystick;        // none: the first on-screen stick of the scene, if any
    Ref<SceneObject> playerCamera;     // none: the orbit camera's own object
    float turnSmoothing = 0.06f;       // share of the remaining turn per physics tick
    float sprintFOV = 100;             // degrees
    std::string sprintButton = "Sprint";

    // State.
    float h = 0, v = 0;
    int currentBehaviour = 0;
    int defaultBehaviour = 0;
    int behaviourLocked = 0;
    Vector3 lastDirection;
    Ref<AnimationController> anim;
    bool sprint = false;
    bool changedFOV = false;
    int hFloat = 0, vFloat = 0, groundedBool = 0;
    std::vector<Ref<GenericBehaviour>> behaviours;
    std::vector<Ref<GenericBehaviour>> overridingBehaviours;
    Ref<PhysicsBody> rBody;
    Vector3 colExtents;
    bool isPC = false;

    float GetH() const { return h; }
    float GetV() const { return v; }
    ThirdPersonOrbitCam* GetCamScript() const;
    PhysicsBody* GetRigidBody() const { return rBody.Get(); }
    AnimationController* GetAnim() const { return anim.Get(); }
    int GetDefaultBehaviour() const { return defaultBehaviour; }

    // Registration.
    void SubscribeBehaviour(GenericBehaviour* behaviour);  // appended, duplicates kept
    void RegisterDefaultBehaviour(int behaviourCode);      // default and current
    void RegisterBehaviour(int behaviourCode);             // current, only while the default is
    void UnregisterBehaviour(int behaviourCode);           // back to the default, only if current
    bool IsCurrentBehaviour(int behaviourCode) const { return behaviourCode == currentBehaviour; }

    // Overrides. Adding the first one tells the current behaviour (OnOverride).
    bool OverrideWithBehaviour(GenericBehaviour* behaviour);
    bool RevokeOverridingBehaviour(GenericBehaviour* behaviour);
    // With no behaviour: whether any override is active.
    bool IsOverriding(const GenericBehaviour* behaviour = nullptr) const;

    // The temporary lock.
    bool GetTempLockStatus(int behaviourCodeIgnoreSelf = 0) const;
    void LockTempBehaviour(int behaviourCode);
    void UnlockTempBehaviour(int behaviourCode);

    // Movement queries.
    bool IsMoving() const { return h != 0 || v != 0; }
    bool IsHorizontalMoving() const { return h != 0; }
    bool CanSprint() const;
    virtual bool IsSprinting() const;
    Vector3 GetLastDirection() const { return lastDirection; }
    void SetLastDirection(Vector3 direction) { lastDirection = direction; }
    // Turns the body a share (turnSmoothing) of the way towards lastDirection
    // laid flat; nothing while lastDirection is zero.
    void Repositioning();
    // A sphere of colExtents.x cast down from 2 × colExtents.x above the
    // origin over colExtents.x + 0.2: ground up to 0.2 below the origin counts.
    bool IsGrounded() const;

    // Sets the mode for good, as a first W, A, S or D press does.
    void LatchKeyboardMode() { isPC = true; }

    void VisitFields(FieldVisitor& fields) override;
    void OnRootMotion() override;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDisable() override;
    void Tick() override;
    void PhysicsTick() override;
    void LateTick() override;

private:
    void TakeColliderExtents();
    Joystick* Stick();
    mutable Ref<ThirdPersonOrbitCam> camScript_;
    bool groundedNow_ = true;
    bool stickSearched_ = false;
};

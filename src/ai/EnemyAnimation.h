#pragma once
// The NPC body's motion: feeds the animation controller from the navigation
// agent and the brain's flags, lets the clips' root motion drive the agent,
// and while aiming bends the spine towards the target and turns the chest
// so the gun's barrel points at the aim point (AimPoint below). An aim
// request becomes an aim only once the NPC faces its target within the dead zone.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class AnimationController;
class NavAgent;

namespace EnemyAI {

class StateController;

class EnemyAnimation : public Component {
public:
    Ref<AnimationController> anim;
    Ref<SceneObject> gunMuzzle;
    // Last turning speed fed to the animation, radians per second.
    float angularSpeed = 0;

    void ActivatePendingAim() { pendingAim = true; }
    void AbortPendingAim();
    bool PendingAim() const { return pendingAim; }
    void NavAnimSetup();
    void Setup(float speed, float angle, Vector3 strafeDirection);

    void OnCreate() override;
    void Tick() override;
    void OnRootMotion() override;
    void LateTick() override;
    void VisitFields(FieldVisitor& v) override;

private:
    // Turns the chest so the barrel of the gun in the hands points at `at`:
    // the clips hold the gun only roughly along the spine's aim, and the
    // spine looks from its own joint, not from the muzzle. `weight` in [0, 1]
    // blends the turn in. Nothing happens without a muzzle carried by the chest.
    void PointGun(Vector3 at, float weight);

    Ref<StateController> controller;
    Ref<NavAgent> nav;
    bool pendingAim = false;
    Ref<SceneObject> hips;
    Ref<SceneObject> spine;
    Vector3 initialRootRotation;
    Vector3 initialHipsRotation;
    Vector3 initialSpineRotation;
    Quaternion lastRotation = Quaternion::identity();
    float timeCountAim = 0;
    float timeCountGuard = 0;
    float turnSpeed = 25;
};

// The first child named "muzzle" under a direct child of the right-hand
// bone (the gun held in that hand); null when there is none.
SceneObject* FindGunMuzzle(AnimationController* anim);

// The middle of what can be hit on `target`: the chest bone of a humanoid,
// else the centre of the bounds of its enabled colliders, else its position.
Vector3 BodyCentre(SceneObject& target);

// Where an NPC points its gun and sends its shots and punches. The senses
// keep `personalTarget` at the feet of what they found (its position); while
// the NPC has an enemy, the point aimed at is raised from there by the
// height of the enemy's BodyCentre above its position, so shots go to the
// body. Without an enemy (or with the infinite vector: nothing to aim at)
// it is `personalTarget` itself.
Vector3 AimPoint(const StateController& controller);

}  // namespace EnemyAI

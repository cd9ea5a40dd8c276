#pragma once
// Ranged fire in bursts. While the NPC aims (and its class carries a weapon)
// every frame tick steps the shot cycle on `variables.shotTimer`: a shot is
// cast when the timer stands at 0, the timer then climbs at
// `classStats.shotRateFactor` per second, and once it reaches two frame
// times + 0.1 the shot is counted (one bullet spent, `currentShots` + 1) and
// the timer drops back to 0, so the next tick fires again. Nothing fires
// while the game is paused. The magazine is not consulted: an NPC fires on
// an empty one unless its states send it to a reload.
//
// The enable hook sets up a burst (shared with TankAction): 3 to 6 shots
// with the default maximumBurst of 7, re-drawn whenever the state's hooks
// run again. The asset keeps no per-NPC state.
//
// Error tier: content. A missing gun muzzle makes shots start at the NPC's
// chest, without muzzle flash; missing effect templates or sounds are skipped.
#include "ai/Action.h"
#include "platform/math/Math.h"

class Collider;
class SceneObject;
class Transform;
struct RaycastHit;

class AttackAction : public EnemyAI::Action {
public:
    void Act(EnemyAI::StateController& controller) override;
    void OnEnableAction(EnemyAI::StateController& controller) override { BurstSetup(controller); }

    // Draws the burst size (a whole number from maximumBurst / 2 to
    // maximumBurst - 1, or maximumBurst / 2 when that range is empty),
    // restarts the count, resets "Shooting", drops "Crouch", restarts the
    // wait in cover and requests an aim.
    static void BurstSetup(EnemyAI::StateController& controller);

    // One step of the shot cycle (what Act does while the NPC can shoot).
    static void ShotCycle(EnemyAI::StateController& controller);

    // Where shots leave the NPC: the gun muzzle, else (a fighter without a
    // gun) the right hand, else 1.4 units above the feet; `right` is the
    // muzzle's right axis, else the NPC's. `parent` is the muzzle, or null.
    struct Muzzle {
        Vector3 position;
        Vector3 right;
        Transform* parent = nullptr;
    };
    static Muzzle MuzzleOf(const EnemyAI::StateController& controller);

    // The spread ray of a shot: from the muzzle towards the aim point
    // (EnemyAI::AimPoint: personalTarget raised to the enemy's body),
    // turned by two draws in [-shotErrorRate, shotErrorRate] along the NPC's
    // right and up axes, viewRadius long, on generalStats.shotMask (with the
    // player's layer while the NPC fights back at it). Gives the
    // unit direction (zero when degenerate) and whether it hit.
    static bool ShotRay(const EnemyAI::StateController& controller, Vector3& dir, RaycastHit& hit);
    // The same ray towards `at` instead; an infinite `at` gives no ray.
    static bool ShotRayAt(const EnemyAI::StateController& controller, Vector3 at, Vector3& dir, RaycastHit& hit);

    // Casts one shot and runs its effects.
    static void CastShot(EnemyAI::StateController& controller);

    // The effects of one shot: muzzle flash for a tenth of a second, tracer,
    // a bullet hole and sparks on scenery, damage through the struck
    // object's HealthManager (or its nearest ancestor's) for anything
    // organic, and the shot sound at the muzzle. `struck` is null for a miss.
    static void DoShot(EnemyAI::StateController& controller, Vector3 dir, Vector3 point, Vector3 normal, bool organic,
                       SceneObject* struck, Collider* collider);
};

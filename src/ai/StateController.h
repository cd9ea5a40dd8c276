#pragma once
// The NPC brain: a state machine over shared State, Decision and Action
// assets. Every per-NPC value lives here, in `variables`, or in the
// process-wide cover-spot registry, so one asset serves any number of NPCs.
//
// Each frame tick runs the current state's actions, then its transitions.
// A routine re-runs the current state's enable hooks once a second (and
// re-chooses the enemy). The freeze tool disables the component: the frame
// tick stops, the once-a-second routine does not.
#include <cstdint>
#include <map>
#include <vector>

#include "ai/EnemyVariables.h"
#include "ai/State.h"
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class NavAgent;

namespace EnemyAI {

class ClassStats;
class CoverLookup;
class Decision;
class EnemyAnimation;
class GeneralStats;

class StateController : public Component {
public:
    AssetRef<GeneralStats> generalStats;
    AssetRef<ClassStats> classStats;
    AssetRef<State> currentState;
    AssetRef<State> remainState;
    Ref<SceneObject> aimTarget;
    // The player, once it has hurt this NPC (ai/Retaliation.h): the enemy
    // draw keeps it as aimTarget while it lives and stays within reach.
    // Run-time only, not authored or copied.
    Ref<SceneObject> retaliationTarget;
    std::vector<Vector3> patrolWayPoints;
    // Rounds left in the magazine; the template value is the magazine size.
    int bullets = 0;
    float viewRadius = 0;
    // Full width of the sight cone, degrees.
    float viewAngle = 0;
    float perceptionRadius = 0;
    float nearRadius = 0;
    Ref<NavAgent> nav;
    int waypointIndex = 0;
    int maximumBurst = 7;
    float blindEngageTime = 30;
    bool targetInSight = false;
    bool focusSight = false;
    bool reloading = false;
    bool hadClearShot = false;
    bool haveClearShot = false;
    // Identity of the cover object whose spot the NPC took, -1 for none.
    int coverHash = -1;
    Ref<EnemyAnimation> enemyAnimation;
    EnemyVariables variables;
    Ref<CoverLookup> coverLookup;
    Vector3 personalTarget;
    float SpeedMultiplier = 1;

    // A timed wait of this NPC under one shared WaitedDecision asset.
    struct Wait {
        float startTime = 0;
        float timeToWait = 0;
    };
    // Run-time only, keyed by the asset (assets live for the whole run).
    std::map<const Decision*, Wait> waits;

    // Set by the NPC's bot optimizer while it is switched off (far from the
    // player). Its sight and sphere senses then ask the physics world only
    // every few frames and hold their answer between (ai/decisions/SenseQuery.h).
    bool optimized = false;
    struct HeldSense {
        int64_t frame = -1;  // when the sense last asked the physics world
        int enemy = 0;       // identity of the enemy it was asked about
        int answer = 0;
    };
    // Run-time only, keyed by the sense asset; emptied when the NPC comes back on.
    std::map<const Decision*, HeldSense> heldSenses;

    // Multiplies the speed multiplier (doses compound) and shows it to the
    // animation as "speedMultiplier". Speeds already given to the agent stay.
    void SpeedMultiplierApply(float mult);
    // This controller's registry entry; the infinite vector means no spot.
    Vector3 CoverSpot() const;
    void SetCoverSpot(Vector3 spot);
    bool Strafing() const { return strafing; }
    // Always writes the animation bool "Strafe".
    void SetStrafing(bool value);
    bool Aiming() const { return aiming; }
    // Writes the animation bool "Aim" only when the value changes.
    void SetAiming(bool value);
    // The aim drops for `delay` seconds and comes back.
    Routine UnstuckAim(float delay);
    // Re-runs the current state's enable hooks, then lets the enemy choice run.
    void InitGroup();
    Routine CheckState();
    // Anything but remainState (or nothing) becomes the current state.
    void TransitionToState(State* nextState, Decision* decision);
    void EndReloadWeapon();
    // An alert at `target`; ignored unless the NPC has a live enemy. An NPC
    // fighting back at the player attends to the player's position instead.
    void AlertCallback(Vector3 target);
    // Whether another controller's claimed spot lies within `margin` of `spot`.
    bool IsNearOtherSpot(Vector3 spot, float margin) const;
    // Whether cover or an obstacle stands between the NPC's eyes and its
    // enemy (its position; the player's body while fighting back at it);
    // one ray per frame tick, the answer cached for the rest of it.
    bool BlockedSight();
    int MagazineSize() const { return magBullets; }
    bool AiActive() const { return aiActive; }

    // The debug marker: a wire sphere of radius 0.2, 2.5 units above the NPC,
    // in the current state's colour; false when there is no current state.
    bool DebugMarker(Vector3& centre, float& radius, Color& colour) const;

    // The process-wide cover-spot registry, keyed by controller identity.
    static const std::map<int, Vector3>& CoverSpots();

    void OnCreate() override;
    void OnStart() override;
    void Tick() override;
    void OnDestroy() override;
    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override;
    void VisitFields(FieldVisitor& v) override;

private:
    void WriteAnimBool(const char* name, bool value);
    void WriteAnimFloat(const char* name, float value);

    int magBullets = 0;
    bool aiActive = false;
    bool strafing = false;
    bool aiming = false;
    bool checkedOnLoop = false;
    bool blockedSight = false;
};

}  // namespace EnemyAI

#include "StateController.h"

#include <string>

#include "ai/ClassStats.h"
#include "ai/CoverLookup.h"
#include "ai/Decision.h"
#include "ai/EnemyAnimation.h"
#include "ai/EnemyChoice.h"
#include "ai/GeneralStats.h"
#include "ai/Retaliation.h"
#include "health/HealthManager.h"
#include "platform/anim/AnimationController.h"
#include "platform/log/Log.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Engine.h"
#include "platform/scene/ProcessState.h"

namespace EnemyAI {

namespace {
// Created by the first controller and never cleared as a whole: each
// controller adds its entry at creation and removes it when destroyed.
std::map<int, Vector3>& Registry() {
    static std::map<int, Vector3> spots;
    static const bool reset = ProcessState::AddReset("ai.coverSpots", [] { spots.clear(); });
    (void)reset;
    return spots;
}

// Where an NPC whose state graph cannot be loaded stays.
constexpr const char* kIdleState = "ai/states/idle";

bool EnemyIsLive(const Ref<SceneObject>& target) {
    SceneObject* t = target.Get();
    if (!t) return false;
    HealthManager* health = t->GetTransform().Root()->Owner().GetComponent<HealthManager>();
    return !(health && health->dead);
}
}  // namespace

const std::map<int, Vector3>& StateController::CoverSpots() { return Registry(); }

void StateController::VisitFields(FieldVisitor& v) {
    v("generalStats", generalStats);
    v("classStats", classStats);
    try {
        v("currentState", currentState);
    } catch (const ContentError& e) {
        // A state graph that does not load (an unknown decision or action, a
        // transition to a missing state) must not cost the NPC its body: the
        // graph's own file and JSON path are already in the log, and the NPC
        // stands idle.
        Log::Warning(e.message + ": the NPC stands in " + std::string(kIdleState));
        currentState = Engine::Get().Assets().Load<State>(kIdleState);
    }
    v("remainState", remainState);
    v("aimTarget", aimTarget);
    v("patrolWayPoints", patrolWayPoints);
    v("bullets", bullets, AtLeast(0));
    v("viewRadius", viewRadius, AtLeast(0));
    v("viewAngle", viewAngle, FieldRange{0, 360});
    v("perceptionRadius", perceptionRadius, AtLeast(0));
    v("nearRadius", nearRadius, AtLeast(0));
    v("nav", nav);
    v("waypointIndex", waypointIndex, AtLeast(0));
    v("maximumBurst", maximumBurst, AtLeast(0));
    v("blindEngageTime", blindEngageTime, AtLeast(0));
    v("targetInSight", targetInSight);
    v("focusSight", focusSight);
    v("reloading", reloading);
    v("hadClearShot", hadClearShot);
    v("haveClearShot", haveClearShot);
    v("coverHash", coverHash);
    v("enemyAnimation", enemyAnimation);
    v("variables", variables);
    v("coverLookup", coverLookup);
    v("personalTarget", personalTarget);
    v("SpeedMultiplier", SpeedMultiplier);
}

void StateController::OnCreate() {
    // Steps in this order: the registry entry exists before anything can ask
    // for it, and the first NPC of a scene builds the shared cover index.
    Registry()[Owner().InstanceId()] = Vector3::positiveInfinity();
    nav = GetComponent<NavAgent>();
    aiActive = true;
    if (!enemyAnimation) enemyAnimation = Owner().AddComponent<EnemyAnimation>();
    magBullets = bullets;
    variables.shotsInRound = static_cast<float>(maximumBurst);
    nearRadius = perceptionRadius * 0.5f;

    Engine& engine = Engine::Get();
    SceneObject* gameController = engine.FindWithTag("GameController");
    if (!gameController) {
        gameController = engine.CreateObject("GameController");
        gameController->SetTag("GameController");
    }
    coverLookup = gameController->GetComponent<CoverLookup>();
    if (!coverLookup) {
        coverLookup = gameController->AddComponent<CoverLookup>();
        coverLookup->Setup(generalStats ? generalStats->coverMask : LayerMask());
    }
    if (!currentState) Log::Warning(Owner().name + ": StateController has no currentState; the NPC will stand still");
    if (!remainState) Log::Warning(Owner().name + ": StateController has no remainState; every transition changes state");
    StartRoutine(CheckState());
}

void StateController::OnStart() {
    SpeedMultiplier = 1;
    SpeedMultiplierApply(1);
}

void StateController::Tick() {
    checkedOnLoop = false;
    if (!aiActive || !currentState) return;
    currentState->DoActions(*this);
    // The actions may have changed the state; test the one that is current now.
    if (State* s = currentState.Get()) s->CheckTransitions(*this);
}

void StateController::OnDestroy() { Registry().erase(Owner().InstanceId()); }

bool StateController::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    if (name == "EndReloadWeapon") {
        EndReloadWeapon();
        return true;
    }
    return Component::ReceiveMessage(name, arg);
}

void StateController::WriteAnimBool(const char* name, bool value) {
    if (EnemyAnimation* ea = enemyAnimation.Get())
        if (AnimationController* a = ea->anim.Get()) a->SetBool(name, value);
}
void StateController::WriteAnimFloat(const char* name, float value) {
    if (EnemyAnimation* ea = enemyAnimation.Get())
        if (AnimationController* a = ea->anim.Get()) a->SetFloat(name, value);
}

void StateController::SpeedMultiplierApply(float mult) {
    SpeedMultiplier *= mult;
    WriteAnimFloat("speedMultiplier", SpeedMultiplier);
}

Vector3 StateController::CoverSpot() const {
    auto it = Registry().find(Owner().InstanceId());
    return it == Registry().end() ? Vector3::positiveInfinity() : it->second;
}
void StateController::SetCoverSpot(Vector3 spot) { Registry()[Owner().InstanceId()] = spot; }

void StateController::SetStrafing(bool value) {
    WriteAnimBool("Strafe", value);
    strafing = value;
}

void StateController::SetAiming(bool value) {
    if (value == aiming) return;
    WriteAnimBool("Aim", value);
    aiming = value;
}

Routine StateController::UnstuckAim(float delay) {
    SetAiming(false);
    co_await Seconds(delay);
    SetAiming(true);
}

void StateController::InitGroup() {
    if (State* s = currentState.Get()) s->OnEnableActions(*this);
    // A failed draw keeps the enemy the NPC had.
    ChooseEnemy(*this);
    MakePatrolWayPoints(*this);
}

Routine StateController::CheckState() {
    for (;;) {
        co_await Seconds(1.0f);
        InitGroup();
    }
}

void StateController::TransitionToState(State* nextState, Decision*) {
    // A missing target state is a content slip; it is read as "stay" so the
    // brain never loses its state.
    if (!nextState || nextState == remainState.Get()) return;
    currentState = nextState;
}

void StateController::EndReloadWeapon() {
    reloading = false;
    bullets = magBullets;
}

void StateController::AlertCallback(Vector3 target) {
    if (!EnemyIsLive(aimTarget)) return;
    variables.hearAlert = true;
    // Fighting back at the player, the NPC knows who fires: every alert then
    // comes from the player's gun, and what it attends to is where the player
    // stands (its feet, as the senses keep it), not the camera behind it,
    // which would send its shots over the player's head.
    SceneObject* player = retaliationTarget.Get();
    personalTarget = player && aimTarget.Get() == player ? player->GetTransform().Position() : target;
}

bool StateController::IsNearOtherSpot(Vector3 spot, float margin) const {
    const int self = Owner().InstanceId();
    for (const auto& [id, other] : Registry()) {
        if (id == self) continue;
        // The infinite vector is never near a finite spot (its distance is inf or NaN).
        if (Vector3::Distance(other, spot) <= margin) return true;
    }
    return false;
}

bool StateController::BlockedSight() {
    if (checkedOnLoop) return blockedSight;
    checkedOnLoop = true;
    Vector3 eye = GetTransform().Position() + Vector3(0, generalStats ? generalStats->aboveCoverHeight : 0, 0);
    Vector3 target = aimTarget ? aimTarget->GetTransform().Position() : Vector3::zero();
    // The player's feet sit a hair into the floor, so a line to them always
    // ends in the ground: an NPC fighting back looks at the player's body,
    // where its shots go too.
    if (SceneObject* player = retaliationTarget.Get(); player && aimTarget.Get() == player) target = BodyCentre(*player);
    LayerMask mask = generalStats ? (generalStats->coverMask | generalStats->obstacleMask)
                                  : LayerMask();
    Vector3 d = target - eye;
    float length = d.Magnitude();
    RaycastHit hit;
    // An eye exactly on the target sees it: a zero-length ray hits nothing.
    blockedSight = length > 0 && Physics::Raycast(eye, d / length, hit, length, mask);
    return blockedSight;
}

bool StateController::DebugMarker(Vector3& centre, float& radius, Color& colour) const {
    if (!currentState) return false;
    centre = GetTransform().Position() + Vector3(0, 2.5f, 0);
    radius = 0.2f;
    colour = currentState->sceneGizmoColor;
    return true;
}

bool Decision::CheckTargetsInRadius(StateController& controller, float radius, const HandeTargets& handleTargets) {
    if (!EnemyIsLive(controller.aimTarget)) return false;
    LayerMask mask = controller.generalStats ? controller.generalStats->targetMask : LayerMask();
    mask = mask | FightingBackMask(controller);
    std::vector<Collider*> found = Physics::OverlapSphere(controller.GetTransform().Position(), radius, mask);
    return handleTargets(controller, !found.empty(), found);
}

}  // namespace EnemyAI

#include "TankAction.h"

#include "ai/EnemyAnimation.h"
#include "ai/StateController.h"
#include "ai/actions/AttackAction.h"
#include "health/HealthManager.h"
#include "platform/anim/AnimationController.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Time.h"

using EnemyAI::StateController;

void TankAction::VisitFields(FieldVisitor& v) { v("punchCooldown", punchCooldown, AtLeast(0)); }

void TankAction::OnEnableAction(StateController& c) { AttackAction::BurstSetup(c); }

void TankAction::Act(StateController& c) {
    if (punchCooldown > 0) punchCooldown -= Time::DeltaTime();
    SceneObject* target = c.aimTarget.Get();
    if (!target) return;
    const Vector3 here = c.GetTransform().Position();
    const Vector3 there = target->GetTransform().Position();
    NavAgent* nav = c.nav.Get();
    if (Vector3::Distance(here, there) > 2.0f) {
        if (nav) nav->SetDestination(there);
        return;
    }
    if (EnemyAI::EnemyAnimation* ea = c.enemyAnimation.Get())
        if (AnimationController* a = ea->anim.Get()) a->SetTrigger("Punch");
    if (nav) nav->SetDestination(here);
    if (punchCooldown > 0) return;
    punchCooldown = 2;
    // A brawler that passed through its patrol attends to no point (the
    // infinite vector) yet may stand at its enemy's side, chasing it: it
    // swings at the enemy's body rather than at nothing.
    Vector3 at = EnemyAI::AimPoint(c);
    if (!at.IsFinite()) at = EnemyAI::BodyCentre(*target);
    Vector3 dir;
    RaycastHit hit;
    if (!AttackAction::ShotRayAt(c, at, dir, hit)) return;
    // The enemy's own object, not its ancestors: a punch needs a fighter.
    HealthManager* health = target->GetComponent<HealthManager>();
    if (!health) return;
    health->SendKillReason(c.Owner().name);
    health->TakeDamage(there + Vector3(0, 2, 0), Vector3::zero(), 50, hit.collider, &c.Owner());
}

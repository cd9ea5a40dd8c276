#pragma once
// Melee: chase the enemy until it is within 2 units, then stand and punch.
// A punch lands when the shot ray (as AttackAction casts it) hits anything;
// it then deals 50 to the HealthManager on the enemy's own object, whatever
// the ray struck (the ray only picks the body part reported). The ray goes
// to the aim point, or to the enemy's body when the NPC attends to no point
// (the infinite vector, as the patrol leaves it). The enable hook
// sets up a burst like AttackAction's.
//
// `punchCooldown` lives in the asset: every NPC using one TankAction asset
// shares it, so among them at most one punch lands per 2 seconds, and each
// of them counts it down on its own tick.
#include "ai/Action.h"

class TankAction : public EnemyAI::Action {
public:
    // Seconds until the next punch may land.
    float punchCooldown = 0;

    void Act(EnemyAI::StateController& controller) override;
    void OnEnableAction(EnemyAI::StateController& controller) override;
    void VisitFields(FieldVisitor& v) override;
};

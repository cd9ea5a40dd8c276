#pragma once
// Yes when the enemy's hierarchy root carries a HealthManager that is dead.
// A root without one is a content slip (the object was put in a group but
// cannot be hurt): it is logged once per object name as
// "Assign a health manager to<name>" and the answer is no.
#include "ai/Decision.h"

class TargetDeadDecision : public EnemyAI::Decision {
public:
    bool Decide(EnemyAI::StateController& controller) override;
};

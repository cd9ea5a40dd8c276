#pragma once
// Leave cover and move up. Each run of the state's enable hooks (on entering
// the state and once a second while it stays current) is one wait round: it
// is counted in variables.waitRounds and rolls the class's
// changeCoverChance. Once more than `waitRounds` rounds have passed, Decide
// starts the count again and answers the last roll, refused while
// `targetNear` finds the enemy close (asked only when the roll said yes).
#include "ai/Decision.h"
#include "ai/decisions/FocusDecision.h"

class AdvanceCoverDecision : public EnemyAI::Decision {
public:
    int waitRounds = 1;
    AssetRef<FocusDecision> targetNear;

    bool Decide(EnemyAI::StateController& controller) override;
    void OnEnableDecision(EnemyAI::StateController& controller) override;
    void VisitFields(FieldVisitor& v) override;
};

#pragma once
// Yes once a random wait has passed. Entering a state that holds this asset
// (and each once-a-second re-run of that state's enable hooks) draws a new
// wait in [0, maxTimeToWait] and restarts it. `timeToWait` and `startTime`
// are run-time values kept in the asset, so every NPC that uses it shares
// one wait: the last NPC to restart it restarts it for all.
#include "ai/Decision.h"

class WaitedDecision : public EnemyAI::Decision {
public:
    float maxTimeToWait = 0;
    float timeToWait = 0;
    float startTime = 0;

    bool Decide(EnemyAI::StateController& controller) override;
    void OnEnableDecision(EnemyAI::StateController& controller) override;
    void VisitFields(FieldVisitor& v) override;
};

#pragma once
// Yes once a random wait has passed. Entering a state that holds this asset
// (and each once-a-second re-run of that state's enable hooks) draws a new
// wait in [0, maxTimeToWait] and restarts it for the NPC whose hooks ran.
// The asset keeps only the authored bound: the wait itself (its start and
// its drawn length) is the NPC's own, kept in its StateController under this
// asset, so NPCs sharing the asset never restart each other's wait.
#include "ai/Decision.h"

class WaitedDecision : public EnemyAI::Decision {
public:
    float maxTimeToWait = 0;

    // An NPC whose wait under this asset never started has waited long enough.
    bool Decide(EnemyAI::StateController& controller) override;
    void OnEnableDecision(EnemyAI::StateController& controller) override;
    void VisitFields(FieldVisitor& v) override;
};

#pragma once
// Yes while the NPC remembers being hurt. The flag is cleared by the actions
// that deal with it (leaving focus, taking cover), not here.
#include "ai/Decision.h"
#include "ai/StateController.h"

class FeelAlertDecision : public EnemyAI::Decision {
public:
    bool Decide(EnemyAI::StateController& controller) override { return controller.variables.feelAlert; }
};

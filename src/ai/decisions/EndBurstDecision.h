#pragma once
// Yes once the current burst has fired all its shots.
#include "ai/Decision.h"
#include "ai/StateController.h"

class EndBurstDecision : public EnemyAI::Decision {
public:
    bool Decide(EnemyAI::StateController& controller) override {
        return controller.variables.currentShots >= controller.variables.shotsInRound;
    }
};

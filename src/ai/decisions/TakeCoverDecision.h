#pragma once
// Yes when the burst is over, the NPC has not yet hidden for its whole cover
// time, and it holds a cover spot to go to.
#include "ai/Decision.h"

class TakeCoverDecision : public EnemyAI::Decision {
public:
    bool Decide(EnemyAI::StateController& controller) override;
};

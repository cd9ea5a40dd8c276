#pragma once
// Hearing: yes once per alert that reached the NPC (StateController's
// AlertCallback sets the flag; this consumes it). Without an alert the answer
// is no whatever is near, so hearing asks the physics world nothing.
#include "ai/Decision.h"

class HearDecision : public EnemyAI::Decision {
public:
    bool Decide(EnemyAI::StateController& controller) override;
};

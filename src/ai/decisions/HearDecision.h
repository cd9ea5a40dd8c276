#pragma once
// Hearing: yes once per alert that reached the NPC (StateController's
// AlertCallback sets the flag; this consumes it). Without an alert it still
// asks the sphere of `perceptionRadius`, whose answer is always no, so a
// quiet NPC costs what the other senses cost.
#include "ai/Decision.h"

class HearDecision : public EnemyAI::Decision {
public:
    bool Decide(EnemyAI::StateController& controller) override;
};

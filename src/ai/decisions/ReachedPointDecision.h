#pragma once
// Yes when the navigation agent has arrived: within its stopping distance of
// the end of its path, with no path being planned. An NPC without an agent
// never arrives.
#include "ai/Decision.h"

class ReachedPointDecision : public EnemyAI::Decision {
public:
    bool Decide(EnemyAI::StateController& controller) override;
};

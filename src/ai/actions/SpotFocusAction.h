#pragma once
// Stand and watch a point: the agent is sent to personalTarget at speed 0,
// so the NPC stays where it is and its body turns towards the point.
#include "ai/Action.h"

class SpotFocusAction : public EnemyAI::Action {
public:
    void Act(EnemyAI::StateController& controller) override;
};

#pragma once
// Crouches in cover for a few seconds, turning to face the attended point.
// Entering the state (and each once-a-second re-run) restarts the time in
// cover and draws how long it lasts: a whole number of seconds in
// [coverMin, coverMax); without a cover spot it lasts a tenth of a second
// and the NPC does not crouch. Time spent reloading does not count.
#include "ai/Action.h"

class TakeCoverAction : public EnemyAI::Action {
public:
    int coverMin = 2;
    // Excluded from the draw.
    int coverMax = 5;

    void Act(EnemyAI::StateController& controller) override;
    void OnEnableAction(EnemyAI::StateController& controller) override;
    void VisitFields(FieldVisitor& v) override;
};

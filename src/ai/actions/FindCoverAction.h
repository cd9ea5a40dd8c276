#pragma once
// Runs for cover. Entering the state asks the cover index for the best spot
// and claims it when it is nearer the attended point than the spot already
// held and no other NPC has claimed one close by; the NPC then runs at evade
// speed to whichever spot it holds, and its burst counts as finished. With no
// usable spot at all it stops where it is.
#include "ai/Action.h"

class FindCoverAction : public EnemyAI::Action {
public:
    void Act(EnemyAI::StateController&) override {}
    void OnEnableAction(EnemyAI::StateController& controller) override;
    void VisitFields(FieldVisitor&) override {}
};

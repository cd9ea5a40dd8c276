#pragma once
// Goes back at chase speed to the cover spot the NPC holds. An aim already
// requested survives a short step back (half a unit or less); a longer way
// back cancels it. Away from the spot the NPC stops keeping its eyes on the
// target.
#include "ai/Action.h"

class ReturnToCoverAction : public EnemyAI::Action {
public:
    void Act(EnemyAI::StateController& controller) override;
    void OnEnableAction(EnemyAI::StateController& controller) override;
    void VisitFields(FieldVisitor&) override {}
};

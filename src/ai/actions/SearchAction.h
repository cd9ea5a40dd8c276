#pragma once
// Goes at chase speed to the point the NPC attends to (the enemy's last known
// position, or a point it heard); with no such point it stands still.
#include "ai/Action.h"

class SearchAction : public EnemyAI::Action {
public:
    void Act(EnemyAI::StateController& controller) override;
    void OnEnableAction(EnemyAI::StateController& controller) override;
    void VisitFields(FieldVisitor&) override {}
};

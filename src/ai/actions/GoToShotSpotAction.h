#pragma once
// Leaves cover at chase speed for the attended point, from where it can shoot.
#include "ai/Action.h"

class GoToShotSpotAction : public EnemyAI::Action {
public:
    void Act(EnemyAI::StateController&) override {}
    void OnEnableAction(EnemyAI::StateController& controller) override;
    void VisitFields(FieldVisitor&) override {}
};

#pragma once
// Stops to watch: the NPC stands where it is, turned towards the attended
// point, no longer strafing, and forgets what it felt and heard.
#include "ai/Action.h"

class ExitFocusAction : public EnemyAI::Action {
public:
    void Act(EnemyAI::StateController&) override {}
    void OnEnableAction(EnemyAI::StateController& controller) override;
    void VisitFields(FieldVisitor&) override {}
};

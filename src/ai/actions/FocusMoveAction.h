#pragma once
// Sidesteps to the destination the NPC had on entry while facing its target.
// First the body turns on the spot towards the attended point; once it has
// stopped turning the NPC strafes at evade speed to that destination. From
// then on each tick asks the clear-shot test, and the aim follows its answer;
// when a shot opens up on the way to anything but the NPC's own cover spot,
// the NPC halts to take it.
//
// `currentDest` and `aligned` are run-time values kept in the asset and
// shared by every NPC using it: the last NPC whose enable hook ran sets them
// for all.
#include "ai/Action.h"
#include "ai/decisions/ClearShotDecision.h"
#include "platform/math/Math.h"

class FocusMoveAction : public EnemyAI::Action {
public:
    AssetRef<ClearShotDecision> clearShotDecision;
    Vector3 currentDest;
    bool aligned = false;

    void Act(EnemyAI::StateController& controller) override;
    void OnEnableAction(EnemyAI::StateController& controller) override;
    void VisitFields(FieldVisitor& v) override;
};

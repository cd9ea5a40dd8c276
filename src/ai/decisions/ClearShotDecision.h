#pragma once
// Always yes. It asks `targetNear` first, only for what that sense does on
// the way (marking the target in sight, remembering its position, giving up
// a cover spot); its answer does not matter.
#include "ai/Decision.h"
#include "ai/decisions/FocusDecision.h"

class ClearShotDecision : public EnemyAI::Decision {
public:
    AssetRef<FocusDecision> targetNear;

    bool Decide(EnemyAI::StateController& controller) override;
    void VisitFields(FieldVisitor& v) override;
};

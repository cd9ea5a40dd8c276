/*
 * Runs the near sense for its side effects; with none assigned it still answers yes.
 */
#include "ClearShotDecision.h"

#include "platform/scene/Fields.h"

void ClearShotDecision::VisitFields(FieldVisitor& v) { v("targetNear", targetNear); }

bool ClearShotDecision::Decide(EnemyAI::StateController& controller) {
    if (FocusDecision* near = targetNear.Get()) near->Decide(controller);
    return true;
}

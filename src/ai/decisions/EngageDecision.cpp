/*
 * Falls back on the blind timer when both senses fail; this code only reads and clears it.
 */
#include "EngageDecision.h"

#include "ai/StateController.h"
#include "platform/scene/Fields.h"

void EngageDecision::VisitFields(FieldVisitor& v) {
    v("isViewing", isViewing);
    v("targetNear", targetNear);
}

bool EngageDecision::Decide(EnemyAI::StateController& controller) {
    float& blind = controller.variables.blindEngageTimer;
    // A sense left unassigned in the asset simply never answers yes.
    const bool seen = isViewing && isViewing->Decide(controller);
    // When sight succeeds, the near sense is skipped along with its side effects, such as giving
    // up a cover spot.
    if (seen || (targetNear && targetNear->Decide(controller))) {
        blind = 0;
        return true;
    }
    if (blind >= controller.blindEngageTime) {
        blind = 0;
        return false;
    }
    return true;
}

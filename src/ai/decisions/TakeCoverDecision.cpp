/*
 * Weighs the shot count, the cover timer and the cover spot, where a positive-infinity spot means
 * there is none.
 */
#include "TakeCoverDecision.h"

#include "ai/StateController.h"

bool TakeCoverDecision::Decide(EnemyAI::StateController& controller) {
    const EnemyAI::EnemyVariables& v = controller.variables;
    return v.currentShots >= v.shotsInRound && v.waitInCoverTimer <= v.coverTime &&
           controller.CoverSpot() != Vector3::positiveInfinity();
}

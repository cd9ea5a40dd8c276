/*
 * The enable hook counts and rolls, and Decide uses the result, so the hook has to run first.
 * Count and roll are kept per NPC in the controller's variables.
 */
#include "AdvanceCoverDecision.h"

#include "ai/ClassStats.h"
#include "ai/StateController.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Random.h"

void AdvanceCoverDecision::VisitFields(FieldVisitor& v) {
    v("waitRounds", waitRounds, AtLeast(0));
    v("targetNear", targetNear);
}

void AdvanceCoverDecision::OnEnableDecision(EnemyAI::StateController& controller) {
    controller.variables.waitRounds += 1;
    // A fighter without class stats never leaves its cover on a roll.
    const float chance = controller.classStats ? controller.classStats->changeCoverChance / 100.0f : 0.0f;
    // A chance of 25 becomes 0.25.
    controller.variables.advanceCoverDecision = Random::Value() < chance;
}

bool AdvanceCoverDecision::Decide(EnemyAI::StateController& controller) {
    EnemyAI::EnemyVariables& v = controller.variables;
    // With waitRounds at 1, the first round is refused and the second gets through. The count
    // restarts even if the roll then fails.
    if (v.waitRounds <= waitRounds) return false;
    v.waitRounds = 0;
    if (!v.advanceCoverDecision) return false;
    return !(targetNear && targetNear->Decide(controller));
}

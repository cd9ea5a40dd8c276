/*
 * Draws and times a random wait per NPC: the enable hook writes the entry that Decide later reads.
 */
#include "WaitedDecision.h"

#include "ai/StateController.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Random.h"
#include "platform/scene/Time.h"

void WaitedDecision::VisitFields(FieldVisitor& v) { v("maxTimeToWait", maxTimeToWait, AtLeast(0)); }

void WaitedDecision::OnEnableDecision(EnemyAI::StateController& controller) {
    // Creates the entry on the first enable and reuses it afterwards, so a running wait is
    // overwritten.
    EnemyAI::StateController::Wait& wait = controller.waits[this];
    wait.timeToWait = Random::Range(0.0f, maxTimeToWait);
    wait.startTime = Time::GameTime();
}

bool WaitedDecision::Decide(EnemyAI::StateController& controller) {
    auto it = controller.waits.find(this);
    if (it == controller.waits.end()) return true;
    // A wait of 2.5 drawn at time 10 answers yes from 12.5 on.
    return Time::GameTime() - it->second.startTime >= it->second.timeToWait;
}

#include "WaitedDecision.h"

#include "platform/scene/Fields.h"
#include "platform/scene/Random.h"
#include "platform/scene/Time.h"

void WaitedDecision::VisitFields(FieldVisitor& v) {
    v("maxTimeToWait", maxTimeToWait, AtLeast(0));
    // `timeToWait` and `startTime` are written at run time, not authored.
}

void WaitedDecision::OnEnableDecision(EnemyAI::StateController&) {
    timeToWait = Random::Range(0.0f, maxTimeToWait);
    startTime = Time::GameTime();
}

bool WaitedDecision::Decide(EnemyAI::StateController&) { return Time::GameTime() - startTime >= timeToWait; }

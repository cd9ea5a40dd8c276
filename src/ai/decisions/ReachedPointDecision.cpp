/*
 * Compares the agent's remaining distance with its stopping distance, where equal counts as
 * arrived, unless a path is pending.
 */
#include "ReachedPointDecision.h"

#include "ai/StateController.h"
#include "platform/nav/NavAgent.h"

bool ReachedPointDecision::Decide(EnemyAI::StateController& controller) {
    NavAgent* nav = controller.nav.Get();
    if (!nav) return false;
    return nav->RemainingDistance() <= nav->stoppingDistance && !nav->PathPending();
}

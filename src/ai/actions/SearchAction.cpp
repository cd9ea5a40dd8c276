/*
 * Entry resets posture, aim and cover; Act re-reads the attended point on each run, so a newer one
 * redirects the NPC.
 */
#include "SearchAction.h"

#include "ai/actions/MoveCommands.h"

using namespace MoveCommands;

void SearchAction::OnEnableAction(EnemyAI::StateController& controller) {
    controller.focusSight = false;
    AbortPendingAim(controller);
    SetCrouch(controller, false);
    controller.SetCoverSpot(Vector3::positiveInfinity());
}

void SearchAction::Act(EnemyAI::StateController& controller) {
    // Infinity marks no point, and the agent would refuse it as a destination.
    if (controller.personalTarget == Vector3::positiveInfinity()) {
        Stop(controller);
        return;
    }
    SetSpeed(controller, Stats(controller).chaseSpeed);
    SetDestination(controller, controller.personalTarget);
}

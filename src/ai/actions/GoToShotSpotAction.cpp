/*
 * Does its work once on entry: sight focus goes off, the run starts and any pending aim is
 * aborted.
 */
#include "GoToShotSpotAction.h"

#include "ai/actions/MoveCommands.h"

using namespace MoveCommands;

void GoToShotSpotAction::OnEnableAction(EnemyAI::StateController& controller) {
    controller.focusSight = false;
    SetDestination(controller, controller.personalTarget);
    SetSpeed(controller, Stats(controller).chaseSpeed);
    AbortPendingAim(controller);
}

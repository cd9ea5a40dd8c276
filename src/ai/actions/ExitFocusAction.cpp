#include "ExitFocusAction.h"

#include "ai/actions/MoveCommands.h"

using namespace MoveCommands;

void ExitFocusAction::OnEnableAction(EnemyAI::StateController& controller) {
    controller.focusSight = false;
    controller.variables.feelAlert = false;
    controller.variables.hearAlert = false;
    controller.SetStrafing(false);
    // Speed 0 towards the point: the body faces it without walking.
    SetDestination(controller, controller.personalTarget);
    SetSpeed(controller, 0);
}

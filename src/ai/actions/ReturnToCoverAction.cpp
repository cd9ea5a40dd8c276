/*
 * Sets destination, speed and aim once on entry; Act afterwards only drops the sight focus.
 */
#include "ReturnToCoverAction.h"

#include "ai/actions/MoveCommands.h"

using namespace MoveCommands;

void ReturnToCoverAction::OnEnableAction(EnemyAI::StateController& controller) {
    const Vector3 spot = controller.CoverSpot();
    // The infinite vector means no spot is held; the NPC then halts with its speed and aim
    // untouched.
    if (spot == Vector3::positiveInfinity()) {
        Stop(controller);
        return;
    }
    SetDestination(controller, spot);
    SetSpeed(controller, Stats(controller).chaseSpeed);
    if (Vector3::Distance(controller.GetTransform().Position(), spot) > 0.5f) AbortPendingAim(controller);
}

void ReturnToCoverAction::Act(EnemyAI::StateController& controller) {
    // Exact comparison: only an NPC standing precisely on its spot keeps focus.
    if (controller.CoverSpot() != controller.GetTransform().Position()) controller.focusSight = false;
}

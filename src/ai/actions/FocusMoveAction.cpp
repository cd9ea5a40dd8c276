/*
 * Runs in two phases kept apart by `aligned`: turning in place, then strafing with the clear-shot
 * test. Entry saves the agent's destination, the turn borrows the agent to face the target, and
 * the saved destination is restored when the strafe begins.
 */
#include "FocusMoveAction.h"

#include "ai/actions/MoveCommands.h"
#include "platform/log/Log.h"

using namespace MoveCommands;

void FocusMoveAction::VisitFields(FieldVisitor& v) {
    v("clearShotDecision", clearShotDecision);
    // `currentDest` and `aligned` are written at run time, not authored.
}

void FocusMoveAction::OnEnableAction(EnemyAI::StateController& controller) {
    // Both start false, so the first clear answer counts as a change and raises the aim.
    controller.hadClearShot = false;
    controller.haveClearShot = false;
    NavAgent* n = controller.nav.Get();
    // Must be read before Act runs, because the turning phase overwrites the agent's destination
    // with personalTarget.
    currentDest = n ? n->Destination() : Vector3::positiveInfinity();
    controller.focusSight = true;
    aligned = false;
}

void FocusMoveAction::Act(EnemyAI::StateController& controller) {
    if (!aligned) {
        // Speed 0 towards the target: the body turns without walking.
        SetDestination(controller, controller.personalTarget);
        SetSpeed(controller, 0);
        EnemyAI::EnemyAnimation* body = controller.enemyAnimation.Get();
        if (body && body->angularSpeed == 0) {
            controller.SetStrafing(true);
            aligned = true;
            SetDestination(controller, currentDest);
            SetSpeed(controller, Stats(controller).evadeSpeed);
        }
        // The shot test waits for the next tick, even when alignment was just reached.
        return;
    }
    bool clear = true;
    if (ClearShotDecision* d = clearShotDecision.Get()) {
        clear = d->Decide(controller);
    } else {
        // The clear-shot test always answers yes; without it the NPC still aims.
        Log::WarningOnce("FocusMoveAction.clearShotDecision:" + Id(),
                         Id() + ": FocusMoveAction has no clearShotDecision; the NPC aims as soon as it strafes");
    }
    controller.haveClearShot = clear;
    // Acts only on a change: clear, clear, blocked raises the aim once, then drops it once.
    if (controller.haveClearShot != controller.hadClearShot) {
        controller.SetAiming(controller.haveClearShot);
        if (controller.haveClearShot && currentDest != controller.CoverSpot()) Stop(controller);
    }
    controller.hadClearShot = controller.haveClearShot;
}

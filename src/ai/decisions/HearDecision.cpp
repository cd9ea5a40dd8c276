/*
 * Reads the NPC's alert flag and lowers it, so a second ask before the next alert gets no.
 */
#include "HearDecision.h"

#include "ai/StateController.h"

bool HearDecision::Decide(EnemyAI::StateController& controller) {
    if (controller.variables.hearAlert) {
        controller.variables.hearAlert = false;
        return true;
    }
    return false;
}

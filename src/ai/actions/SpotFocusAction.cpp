/*
 * Act renews destination and zero speed each run, so a changed point is followed.
 */
#include "SpotFocusAction.h"

#include "ai/StateController.h"
#include "platform/nav/NavAgent.h"

void SpotFocusAction::Act(EnemyAI::StateController& c) {
    NavAgent* nav = c.nav.Get();
    if (!nav) return;
    nav->SetDestination(c.personalTarget);
    nav->speed = 0;
}

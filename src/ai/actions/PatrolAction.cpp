/*
 * Keeps an NPC walking its route. Entering the state clears what other states leave behind, and
 * each Act then sets the speed, checks for arrival and sends the agent to the current waypoint.
 * The index and wait timer live on the controller, so NPCs can share one action.
 */
#include "PatrolAction.h"

#include "ai/actions/MoveCommands.h"
#include "platform/log/Log.h"
#include "platform/scene/Time.h"

using namespace MoveCommands;

void PatrolAction::OnEnableAction(EnemyAI::StateController& controller) {
    AbortPendingAim(controller);
    SetCrouch(controller, false);
    controller.personalTarget = Vector3::positiveInfinity();
    controller.SetCoverSpot(Vector3::positiveInfinity());
    controller.focusSight = false;
}

void PatrolAction::Act(EnemyAI::StateController& controller) {
    std::vector<Vector3>& points = controller.patrolWayPoints;
    // The previous destination and speed stay until the route exists.
    if (points.empty()) return;
    const EnemyAI::GeneralStats& stats = Stats(controller);
    controller.focusSight = false;
    SetSpeed(controller, stats.patrolSpeed);
    const int count = static_cast<int>(points.size());
    // A route may shrink under the index (a template edit, a new route).
    if (controller.waypointIndex < 0 || controller.waypointIndex >= count) controller.waypointIndex = 0;
    if (NavAgent* n = controller.nav.Get()) {
        // A path still being worked out does not count as arrival, so the wait only builds up once
        // the remaining distance belongs to a finished path.
        if (n->RemainingDistance() <= n->stoppingDistance && !n->PathPending()) {
            controller.variables.patrolTimer += Time::DeltaTime();
            if (controller.variables.patrolTimer >= stats.patrolWaitTime) {
                // With three points, index 2 becomes (2 + 1) % 3 = 0; a one-point route stays at
                // 0.
                controller.waypointIndex = (controller.waypointIndex + 1) % count;
                controller.variables.patrolTimer = 0;
            }
        }
    }
    // Sent on every run, so an index advanced just above takes effect in the same tick.
    SetDestination(controller, points[controller.waypointIndex]);
}

void PatrolAction::AssignStandingRoute(EnemyAI::StateController& controller) {
    Log::Warning("No waypoints assigned for " + controller.Owner().name + ", enemy will remain idle");
    const Vector3 here = controller.GetTransform().Position();
    controller.patrolWayPoints = {here};
    SetDestination(controller, here);
}

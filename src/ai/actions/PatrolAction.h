#pragma once
// Walks the NPC's patrol waypoints in list order at patrol speed, waiting
// patrolWaitTime at each; after the last comes the first. Entering the state
// lowers the weapon, stands the NPC up, forgets the point it attended to and
// gives up its cover spot.
#include "ai/Action.h"

class PatrolAction : public EnemyAI::Action {
public:
    void Act(EnemyAI::StateController& controller) override;
    void OnEnableAction(EnemyAI::StateController& controller) override;
    void VisitFields(FieldVisitor&) override {}

    // For an NPC left without any route: warns, gives it a route of the one
    // point it stands on and sends it there, so it stays where it is. The
    // random route (EnemyAI::MakePatrolWayPoints) ends here when none of its
    // points found walkable ground within reach.
    static void AssignStandingRoute(EnemyAI::StateController& controller);
};

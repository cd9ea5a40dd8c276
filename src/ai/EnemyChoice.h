#pragma once
// The two steps of StateController::InitGroup that follow the enable hooks:
// the once-a-second draw of an enemy and the random patrol route.
#include "platform/math/Math.h"

namespace EnemyAI {

class StateController;

// Draws an enemy for `controller` among the members of the other groups:
// a group first (each other group equally likely, whatever its size), then
// one of its members. Nothing changes, and false is returned, with fewer
// than two groups, no group registry, no GroupIdentity on the NPC, or an
// empty drawn group; the previous enemy then stays. Destroyed members are
// never drawn. An NPC whose own id is not registered may draw its own group.
// Groups that GroupRelations does not let the NPC target are left out of the
// draw, and a current enemy of such a group is cleared.
// Before all of this, an NPC with a retaliation target (the player, once it
// has hurt the NPC: ai/Retaliation.h) keeps the player as its enemy and
// draws nothing, true; once it lets the player go the draw runs as above.
bool ChooseEnemy(StateController& controller);

// Side of the cube around the NPC its random patrol points are drawn in.
constexpr float kPatrolCubeSide = 100.0f;
// How far a drawn point may be from the walkable place it is moved to.
constexpr float kPatrolPointReach = 50.0f;
// Draws per point before the point is left out.
constexpr int kPatrolPointAttempts = 3;

// Gives an NPC without patrol waypoints a random route of 2 to 6 passes (the
// count decided one pass at a time), each drawing a point in a cube of side
// kPatrolCubeSide centred on the NPC, heights included. With a navigation
// mesh each point is moved to the nearest walkable point within
// kPatrolPointReach; a point with none is drawn again, up to
// kPatrolPointAttempts times, then left out. An NPC left with no point at all
// gets the standing route of PatrolAction::AssignStandingRoute (a warning,
// and its own position). Without a mesh the points stay as drawn. An NPC that
// already has a route keeps it.
void MakePatrolWayPoints(StateController& controller);

}  // namespace EnemyAI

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
bool ChooseEnemy(StateController& controller);

// Gives an NPC without patrol waypoints a random route: 2 to 6 points (the
// count decided one pass at a time) in a cube of side 100 centred on it,
// heights included; they need not lie on the navigation mesh. An NPC that
// already has a route keeps it.
void MakePatrolWayPoints(StateController& controller);

}  // namespace EnemyAI

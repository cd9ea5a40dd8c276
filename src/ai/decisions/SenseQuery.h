#pragma once
// The sphere question the senses ask: is anything on the target mask within
// a radius of the NPC? Only whether something is there, and which collider
// the physics world lists first, is ever used, so the query stops at the
// first hit instead of gathering every ragdoll bone and prop in reach.
#include <cstdint>

class Collider;

namespace EnemyAI {
class Decision;
class StateController;
}

namespace SenseQuery {

// The NPC has an enemy and the enemy is not dead (read from the enemy's
// hierarchy root); the senses ask nothing otherwise.
bool EnemyIsLive(const EnemyAI::StateController& controller);

// The first collider on the NPC's target mask (with the player's layer while
// it fights back at the player) within `radius` of it, in the physics
// world's listing order; null when there is none.
Collider* FirstTarget(const EnemyAI::StateController& controller, float radius);

// An NPC its bot optimizer has switched off is far from the player: its
// sight and sphere senses ask the physics world once every kHoldFrames
// frames (a quarter of a second at 60 frames per second), on a frame set by
// the NPC's identity so the crowd does not ask all at once, and answer from
// what they last found in between. A sense asked about another enemy than
// last time asks afresh. Near NPCs always ask.
constexpr int64_t kHoldFrames = 15;

// True, with the answer `sense` last found for this NPC, while that answer
// may stand in for a fresh one.
bool Held(const EnemyAI::StateController& controller, const EnemyAI::Decision* sense, int& answer);
// Keeps what `sense` just found, when the NPC is switched off.
void Hold(EnemyAI::StateController& controller, const EnemyAI::Decision* sense, int answer);

}  // namespace SenseQuery

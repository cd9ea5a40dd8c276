#pragma once
// NPCs fight back at the player. The player belongs to no colour group, so
// the once-a-second enemy draw never picks it; instead an NPC the player
// hurts (a bullet, a rocket's blast, a dart: every hit that names the player
// as its origin) takes the player as its retaliation target:
//
// - its senses and shots reach the player's layer while the player is its
//   enemy (FightingBackMask); other NPCs' masks stay as their stats give
//   them, so fights among NPCs go exactly as they did, their stray shots
//   passing the player by;
// - at once its enemy (aimTarget) is the player and its attention turns to
//   where the player stands; the hurt flag it already raises sends it to
//   cover, and from there it peeks, shoots, advances and searches as it does
//   against any enemy;
// - its comrades near it (its own group and groups allied with it, within
//   the alert manager's alertRadius of the hurt NPC) join: they take the
//   player too and hear an alert at the player's position, so they come
//   looking. NPCs of other groups are left to their own fights: a player who
//   shoots into a battle turns one side on itself, not the whole field;
// - the enemy draw keeps the player as long as it lives and stays within
//   RetaliationReach of the NPC; once it dies (or goes out of reach, or its
//   object goes) the target is dropped and the draw among the hostile groups
//   takes over again. A level reload after the player's death makes every
//   NPC anew, so nothing is carried into the next life.
//
// A frozen NPC (its brain switched off) neither takes the player nor joins.
// NPC-against-NPC hits (origins with a group) and hits without an origin
// (barrels, hazards) never start a retaliation.
#include "platform/math/LayerMask.h"
#include "platform/scene/Object.h"

class SceneObject;

namespace EnemyAI {

class StateController;

// How far beyond its sight range an NPC still holds on to the player, as a
// multiple of the NPC's viewRadius (or perceptionRadius, when larger).
constexpr float kRetaliationReachFactor = 1.5f;

// An NPC's aim error against the player, as a multiple of its shotErrorRate.
// NPC marksmanship is tuned for fights among NPCs, where a rifleman's burst
// lands nearly whole at 15 m; against the player that ended a fight a second
// after the first shot, with no time to answer or take cover. A wider cone
// keeps close range deadly and gives the player a fight further out.
constexpr float kAimErrorAgainstPlayer = 2.5f;

// True while `controller` fights back at the player: its enemy is its
// retaliation target.
bool FightsThePlayer(const StateController& controller);

// The player character's object when `attacker` is it or part of it (the
// root of its hierarchy carries the player's health), else null.
SceneObject* PlayerOf(SceneObject* attacker);

// The farthest the player may be from `controller` for it to keep the player
// as its enemy.
float RetaliationReach(const StateController& controller);

// `victim` was hurt by `attacker`. When the attacker is the live player and
// the victim's brain is on, the victim takes the player as its enemy and its
// comrades near it join. True when the victim took the player.
bool RetaliateAgainst(StateController& victim, SceneObject* attacker);

// One NPC taking the player as its retaliation target: its enemy becomes
// the player and, when `alert`, it hears an alert at the player's position.
void TakeRetaliationTarget(StateController& npc, SceneObject& player, bool alert);

// The layer of the player while `controller` fights back at it (its enemy is
// its retaliation target), for its senses' and shots' masks to add; no
// layer otherwise.
LayerMask FightingBackMask(const StateController& controller);

// The enemy draw's first step: true (the enemy set to the player) while the
// NPC keeps its retaliation target; false when it has none or lets it go
// (the player is dead, gone or out of reach), the target then cleared and,
// when it was the enemy, the enemy too.
bool KeepRetaliation(StateController& controller);

}  // namespace EnemyAI

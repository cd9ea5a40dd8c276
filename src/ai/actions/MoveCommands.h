#pragma once
// What the movement and cover actions do to an NPC's agent and posture.
// Every speed given to the agent is a GeneralStats speed times the NPC's
// SpeedMultiplier, so a speed dose reaches the next speed an action sets.
#include "ai/EnemyAnimation.h"
#include "ai/GeneralStats.h"
#include "ai/StateController.h"
#include "platform/anim/AnimationController.h"
#include "platform/nav/NavAgent.h"

namespace MoveCommands {

// The NPC's movement stats; a template without them moves at the defaults.
inline const EnemyAI::GeneralStats& Stats(const EnemyAI::StateController& c) {
    static const EnemyAI::GeneralStats defaults;
    return c.generalStats ? *c.generalStats.Get() : defaults;
}

// An infinite destination is refused by the agent, which then stays put.
inline void SetDestination(EnemyAI::StateController& c, Vector3 destination) {
    if (NavAgent* n = c.nav.Get()) n->SetDestination(destination);
}

inline void SetSpeed(EnemyAI::StateController& c, float speed) {
    if (NavAgent* n = c.nav.Get()) n->speed = speed * c.SpeedMultiplier;
}

// Stopping is walking to where the NPC already stands.
inline void Stop(EnemyAI::StateController& c) { SetDestination(c, c.GetTransform().Position()); }

inline AnimationController* Anim(const EnemyAI::StateController& c) {
    EnemyAI::EnemyAnimation* ea = c.enemyAnimation.Get();
    return ea ? ea->anim.Get() : nullptr;
}

inline void SetCrouch(EnemyAI::StateController& c, bool crouch) {
    if (AnimationController* a = Anim(c)) a->SetBool("Crouch", crouch);
}

inline bool Crouching(const EnemyAI::StateController& c) {
    AnimationController* a = Anim(c);
    return a && a->GetBool("Crouch");
}

// Cancels a requested aim and lowers the weapon.
inline void AbortPendingAim(EnemyAI::StateController& c) {
    if (EnemyAI::EnemyAnimation* ea = c.enemyAnimation.Get()) ea->AbortPendingAim();
    else c.SetAiming(false);
}

}  // namespace MoveCommands

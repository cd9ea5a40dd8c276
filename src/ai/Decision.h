#pragma once
// A yes/no test on an NPC, shared by every NPC whose states use it. Per-NPC
// values live in the StateController; a decision that keeps run-time values
// of its own shares them among all its users.
#include <functional>
#include <vector>

#include "platform/scene/Asset.h"

class Collider;

namespace EnemyAI {

class StateController;

class Decision : public Asset {
public:
    // Called with what the sphere query found around the NPC.
    using HandeTargets = std::function<bool(StateController& controller, bool hasTargets,
                                            const std::vector<Collider*>& targetsInRadius)>;

    virtual bool Decide(StateController& controller) = 0;
    virtual void OnEnableDecision(StateController&) {}

    // The first step of every sensing decision: false, without a query, when
    // the NPC has no enemy or its enemy is dead; otherwise the colliders on
    // the target mask within `radius` of the NPC go to `handleTargets`.
    static bool CheckTargetsInRadius(StateController& controller, float radius, const HandeTargets& handleTargets);
};

}  // namespace EnemyAI

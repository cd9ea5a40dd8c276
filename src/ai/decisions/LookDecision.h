#pragma once
// Sight: the enemy is seen when the first collider that the sphere of
// `viewRadius` finds lies inside the sight cone and nothing blocks the line
// from the eyes to the enemy. The collider tested is whichever the query
// returns first, not necessarily the enemy's, so a crowd behind the NPC can
// hide an enemy in front of it. On yes the NPC marks the target as in sight
// and remembers where it stands. An NPC switched off by its bot optimizer
// looks only every few frames and answers from its last look between
// (SenseQuery.h).
#include "ai/Decision.h"

class Collider;

class LookDecision : public EnemyAI::Decision {
public:
    bool Decide(EnemyAI::StateController& controller) override;

private:
    static bool Look(EnemyAI::StateController& controller, Collider* firstTarget);
    // What seeing the enemy does: marks it in sight and remembers where it stands.
    static void Seen(EnemyAI::StateController& controller);
};

#pragma once
// A sphere sense of one of three radii. A hurt NPC (feelAlert) with a clear
// line to its enemy knows where to look without any query, except with the
// NEAR sense, which always asks the physics world. Finding the enemy through
// the sphere marks it in sight, remembers its position and, when
// `invalidateCoverSpot` is set, gives up the NPC's claimed cover spot (an
// enemy that close makes the spot worthless). An NPC switched off by its bot
// optimizer asks only every few frames and answers from what it last found
// between, doing again what finding the enemy does (SenseQuery.h).
//
// `radius` is a run-time value kept in the asset and so shared by every NPC
// that uses it: OnEnableDecision copies the asking NPC's radius for `sense`
// into it, and the last NPC to enter a state that holds the asset sets it
// for all. It stays 0 until then, and a sphere of radius 0 finds only
// colliders that contain the NPC's position.
#include "ai/Decision.h"

class FocusDecision : public EnemyAI::Decision {
public:
    enum class Sense { NEAR = 0, PERCEPTION = 1, VIEW = 2 };

    Sense sense = Sense::NEAR;
    bool invalidateCoverSpot = false;
    float radius = 0;

    bool Decide(EnemyAI::StateController& controller) override;
    void OnEnableDecision(EnemyAI::StateController& controller) override;
    void VisitFields(FieldVisitor& v) override;

private:
    bool Focus(EnemyAI::StateController& controller, bool hasTargets) const;
    // What finding the enemy does (see above).
    void Found(EnemyAI::StateController& controller) const;
};

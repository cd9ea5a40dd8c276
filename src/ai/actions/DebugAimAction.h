#pragma once
// A debugging aid: on entering its state the NPC requests an aim and looks a
// perception radius straight ahead; each tick, when its private hearing
// decision answers yes (which consumes the alert), the NPC fixes its eyes on
// its enemy. The guide lines it offers are for debug views only.
#include <memory>
#include <vector>

#include "ai/Action.h"
#include "ai/decisions/HearDecision.h"
#include "platform/math/Math.h"

class DebugAimAction : public EnemyAI::Action {
public:
    // Made with the asset and never shared with a state.
    std::unique_ptr<HearDecision> hearDecision = std::make_unique<HearDecision>();

    void Act(EnemyAI::StateController& controller) override;
    void OnEnableAction(EnemyAI::StateController& controller) override;

    // What a debug view draws for an NPC: a red unit ray from the muzzle
    // along minus its right axis (out of the barrel) and a green line from
    // the muzzle to the enemy; nothing without a muzzle, no green line
    // without an enemy.
    struct Line {
        Vector3 from, to;
        Color color;
    };
    static std::vector<Line> AimLines(const EnemyAI::StateController& controller);
};

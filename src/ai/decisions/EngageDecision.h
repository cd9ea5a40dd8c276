#pragma once
// Keep fighting: yes while the NPC sees (`isViewing`) or senses
// (`targetNear`, asked only when sight said no) its enemy, and for up to the
// NPC's `blindEngageTime` seconds after it lost it. The blind time is counted
// by the attack and cover actions in variables.blindEngageTimer; a sense
// that answers yes resets it, and so does giving up.
#include "ai/Decision.h"
#include "ai/decisions/FocusDecision.h"
#include "ai/decisions/LookDecision.h"

class EngageDecision : public EnemyAI::Decision {
public:
    AssetRef<LookDecision> isViewing;
    AssetRef<FocusDecision> targetNear;

    bool Decide(EnemyAI::StateController& controller) override;
    void VisitFields(FieldVisitor& v) override;
};

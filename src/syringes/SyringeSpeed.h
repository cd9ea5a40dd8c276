#pragma once
// Speeds the player (its locomotion's speedMultiplier) or an NPC (its
// brain's speed multiplier) up by multFactor; anything else is left alone.
// Doses compound and are never undone.
#include "SyringeBase.h"

class SyringeSpeed : public SyringeBase {
public:
    float multFactor = 0;
    using SyringeBase::UseTo;
    void UseTo(HealthManager* hm) override;
    void VisitFields(FieldVisitor& v) override;
};

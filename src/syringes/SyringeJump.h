#pragma once
// Multiplies the player's jump height by mult; anything but the player is
// left alone. Doses compound and are never undone.
#include "SyringeBase.h"

class SyringeJump : public SyringeBase {
public:
    float mult = 0;
    using SyringeBase::UseTo;
    void UseTo(HealthManager* hm) override;
    void VisitFields(FieldVisitor& v) override;
};

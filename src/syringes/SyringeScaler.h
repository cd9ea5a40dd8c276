#pragma once
// Scales what it strikes by multScale on all three axes. On the player the
// orbit camera follows: its pivot and camera offsets and its offset
// multiplier scale too, and the targets snap to the new offsets, so a grown
// player is framed as before. The collider variant scales the collider's
// own object (a child part, when the collider sits on one), never the
// ground. Doses compound and are never undone.
#include "SyringeBase.h"

class SyringeScaler : public SyringeBase {
public:
    float multScale = 0;
    void UseTo(HealthManager* hm) override;
    void UseTo(Collider* collider) override;
    void VisitFields(FieldVisitor& v) override;
};

#pragma once
// Heals what it is given by HealPoints; the health component decides the cap.
#include "SyringeBase.h"

class SyringeHeal : public SyringeBase {
public:
    float HealPoints = 0;
    using SyringeBase::UseTo;
    void UseTo(HealthManager* hm) override;
    void VisitFields(FieldVisitor& v) override;
};

#pragma once
// Shrinks its object to 0.7 of its scale on each collision while `count`
// lasts, then removes it on the next one: with count n it shrinks n times
// and vanishes on collision n + 1.
#include "platform/scene/Component.h"

class CollideScaller : public Component {
public:
    static constexpr float kShrink = 0.7f;
    int count = 0;
    void OnCollisionBegin(const Collision& collision) override;
    void VisitFields(FieldVisitor& v) override;
};

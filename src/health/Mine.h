#pragma once
// A mine: whatever with health enters its trigger sets its charge off at
// once, except while it is kinematic (a preview or frozen) and except
// barrels and other mines.
#include "platform/scene/Component.h"

class RedBarrel;
class PhysicsBody;

class Mine : public Component {
public:
    Ref<RedBarrel> redBarrel;
    Ref<PhysicsBody> body;

    void OnTriggerBegin(Collider& other) override;
    void VisitFields(FieldVisitor& v) override;
};

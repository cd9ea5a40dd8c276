#pragma once
// A fan: turns its object by `force` degrees about its local axes every frame.
#include "platform/scene/Component.h"

class PhysicsBody;

class Fan : public Component {
public:
    Ref<PhysicsBody> rb;
    Vector3 force;
    void Tick() override {
        GetTransform().SetLocalRotation(Quaternion::Euler(GetTransform().LocalEulerAngles() + force));
    }
    void VisitFields(FieldVisitor& v) override;
};

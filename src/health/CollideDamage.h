#pragma once
// An impact hazard (a spiked ball, a swinging hammer): what it strikes takes
// half its speed as damage (10 without a body); below speed 2 it is harmless,
// and so during its first tenth of a second.
#include "platform/scene/Component.h"

class PhysicsBody;

class CollideDamage : public Component {
public:
    Ref<PhysicsBody> rgb;
    bool isCooldown = false;

    void OnStart() override;
    void OnCollisionBegin(const Collision& c) override;
    void EndCooldown() { isCooldown = false; }

    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override;
    void VisitFields(FieldVisitor& v) override;
};

#pragma once
// The rocket launcher's projectile. The explosion itself is the collision
// explosive on the same object; this keeps the rocket from outliving it:
// on its first contact the rocket stops, its model goes (the flame with it)
// a moment later, when the explosion goes off, and the object is removed
// once the blast has played. A rocket that meets nothing is removed after
// `lifetime` seconds. Told "FiredBy" with the shooter's object, it makes the
// shooter the origin of its blast's hits, so NPCs know whom to fight back.
#include "platform/scene/Component.h"

class Rocket : public Component {
public:
    float lifetime = 8;
    float explosionTime = 2.5f;  // how long the blast plays before the object goes
    bool hit = false;

    void OnCollisionBegin(const Collision& collision) override;
    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override;
    void VisitFields(FieldVisitor& v) override;

protected:
    void OnStart() override;
};

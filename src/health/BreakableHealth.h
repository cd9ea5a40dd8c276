#pragma once
// A prop that breaks: each hit lowers its health and pushes its body; at 0 or
// below the break effect is detached and played and the prop is destroyed.
#include "HealthManager.h"

class PhysicsBody;
class ParticleEffect;

class BreakableHealth : public HealthManager {
public:
    float health = 0;
    Ref<PhysicsBody> body;
    Ref<ParticleEffect> particle;

    void TakeDamage(Vector3 location, Vector3 direction, float damage, Collider* bodyPart, SceneObject* origin) override;
    void UpdateHealth();
    void VisitFields(FieldVisitor& v) override;
};

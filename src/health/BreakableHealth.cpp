/*
 * Subtracts each hit from health, pushes the body, then lets UpdateHealth decide whether the prop
 * breaks.
 */
#include "BreakableHealth.h"

#include "Effects.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/Engine.h"

void BreakableHealth::VisitFields(FieldVisitor& v) {
    HealthManager::VisitFields(v);
    v("health", health, AtLeast(0));
    v("body", body);
    v("particle", particle);
}

// The push grows with the damage: 20 along a unit direction gives a force of 2000. It comes before
// UpdateHealth, which may destroy the owner. Location, body part and origin play no part.
void BreakableHealth::TakeDamage(Vector3, Vector3 direction, float damage, Collider*, SceneObject*) {
    health -= damage;
    if (PhysicsBody* b = body.Get()) b->AddForce(direction * damage * 100.0f, ForceMode::Force);
    UpdateHealth();
}

void BreakableHealth::UpdateHealth() {
    if (health > 0) return;
    if (ParticleEffect* p = particle.Get()) {
        // The effect outlives the prop: it leaves the prop's hierarchy first.
        p->GetTransform().SetParent(nullptr, true);
        PlayEffect(p);
    }
    Destroy(&Owner());
}

/*
 * Turns a collision into one hit on the nearest HealthManager, with damage taken from this
 * object's own speed.
 */
#include "CollideDamage.h"

#include "HealthManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsBody.h"

void CollideDamage::VisitFields(FieldVisitor& v) { v("rgb", rgb); }

// The delayed call is made by name, so this string must match the one passed to Invoke.
bool CollideDamage::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    if (name == "EndCooldown") {
        EndCooldown();
        return true;
    }
    return Component::ReceiveMessage(name, arg);
}

void CollideDamage::OnStart() {
    isCooldown = true;
    Invoke("EndCooldown", 0.1f);
}

void CollideDamage::OnCollisionBegin(const Collision& c) {
    if (isCooldown) return;
    PhysicsBody* body = rgb.Get();
    // Only this body's speed counts, not the relative one: 8 gives 4 damage, and 1.5 gives none.
    float speed = body ? body->Velocity().Magnitude() : 0.0f;
    if (body && speed < 2.0f) return;
    HealthManager* h = HealthManager::FindOn(&c.object);
    // FindOn climbs only to ancestors, so health on a child collider's object needs this second
    // search.
    if (c.collider && !h) h = HealthManager::FindOn(&c.collider->Owner());
    if (!h) return;
    // Named before the hit, so the reason is already set if the damage kills.
    h->SendKillReason(Owner().name);
    Vector3 location = c.contacts.empty() ? c.object.GetTransform().Position() : c.contacts[0].point;
    Vector3 offset = location - GetTransform().Position();
    float len = offset.Magnitude();
    // Nearly coincident points give a zero direction instead of a division by almost nothing.
    Vector3 dir = len > 0.00001f ? offset / len : Vector3::zero();
    float damage = body ? speed * 0.5f : 10.0f;
    h->TakeDamage(location, dir, damage, c.collider, &Owner());
}

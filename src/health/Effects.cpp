/*
 * Plays nested particle effects and carries out a blast. The sweep plays the sound, tells the
 * camera, collects the overlapping colliders, then pushes and damages them one by one. Damage
 * travels as a HitCallback message, so the sweep needs no knowledge of what kind of health it
 * meets.
 */
#include "Effects.h"

#include "HealthManager.h"
#include "platform/audio/Audio.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/Engine.h"

// Null is accepted, so callers can pass an unset reference straight in.
void PlayEffect(ParticleEffect* effect) {
    if (!effect) return;
    for (ParticleEffect* p : effect->GetComponentsInChildren<ParticleEffect>(true)) p->Play();
}

void ExplosionSweep(Vector3 centre, float radius, float force, float damage, bool upwards, const AudioClip* sound,
                    SceneObject* origin) {
    const Transform* originRoot = origin ? origin->GetTransform().Root() : nullptr;
    Audio::PlayClipAtPoint(sound, centre, 1.5f);
    // The camera's object hears of every blast (a camera shake there measures
    // how near it was); nothing there listening is no error.
    if (Camera* cam = Camera::Main()) cam->Owner().SendMessage("ExplosionNearby", centre);
    // Held as Refs rather than raw pointers, so a collider destroyed by an earlier hit reads as
    // null later in the loop.
    std::vector<Ref<Collider>> found;
    for (Collider* c : Physics::OverlapSphere(centre, radius, LayerMask::Everything(), QueryTriggers::Collide))
        found.emplace_back(c);
    // Handlers may destroy things (a breakable breaks): every step re-checks its collider.
    for (auto& ref : found) {
        Collider* c = ref.Get();
        if (!c) continue;
        SceneObject& obj = c->Owner();
        // Measured to the object's position, not to the nearest point of its collider.
        Vector3 offset = obj.GetTransform().Position() - centre;
        float len = offset.Magnitude();
        Vector3 dir = len > 0.00001f ? offset / len : Vector3::zero();
        if (auto* body = obj.GetComponent<PhysicsBody>()) body->AddForce(dir * force, ForceMode::Force);
        if (!ref.Get()) continue;
        // Comparing roots covers the whole hierarchy of the origin: its child objects also get a
        // null origin, which HitCallback records as "null".
        SceneObject* from = originRoot && obj.GetTransform().Root() == originRoot ? nullptr : origin;
        // The damage doesn't fall off with distance. An object with two colliders in the sphere is
        // sent two hits.
        HealthManager::DamageInfo info(obj.GetTransform().Position(), upwards ? Vector3::up() : dir, damage, nullptr,
                                       from);
        obj.SendMessageUpwards("HitCallback", info);
    }
}

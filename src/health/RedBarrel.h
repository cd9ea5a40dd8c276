#pragma once
// The explosive barrel (and the charge of a mine): any hit sets it off a
// tenth of a second later, so explosions chain outward in 0.1 s steps. On
// exploding it goes inert (preview mode), hides its mesh, plays its effect,
// sweeps its radius and is removed 2 s later.
#include "HealthManager.h"

class ObjectForSpawn;
class MeshRenderer;
class ParticleEffect;
class AudioClip;

class RedBarrel : public HealthManager {
public:
    Ref<ObjectForSpawn> obj;
    Ref<MeshRenderer> renderer;
    Ref<ParticleEffect> explosionParticle;
    // Named in the template so the clip is made when the template loads, not mid-game.
    AssetRef<AudioClip> explosionSound;
    float radius = 0;
    float force = 0;
    bool explode = false;

    void TakeDamage(Vector3 location, Vector3 direction, float damage, Collider* bodyPart, SceneObject* origin) override;
    void Explode();

    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override;
    void VisitFields(FieldVisitor& v) override;
};

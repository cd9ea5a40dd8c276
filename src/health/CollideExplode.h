#pragma once
// The impact bomb: armed a tenth of a second after it appears, it explodes
// 0.1 s after a collision and re-arms 1 s after each explosion.
#include "platform/scene/Component.h"

class ParticleEffect;
class AudioClip;

class CollideExplode : public Component {
public:
    Ref<ParticleEffect> explosionParticle;
    // Named in the template so the clip is made when the template loads, not mid-game.
    AssetRef<AudioClip> explosionSound;
    float radius = 0;
    float force = 0;
    bool explode = true;  // true: disarmed
    // Who set the bomb off (a rocket's shooter), the origin of its blast's
    // hits; run-time only, empty for bombs that go off by themselves.
    Ref<SceneObject> attacker;

    void OnStart() override;
    void OnCollisionBegin(const Collision& c) override;
    void Damage();
    void Explode();
    void ExplodeCooldown() { explode = false; }

    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override;
    void VisitFields(FieldVisitor& v) override;
};

#pragma once
// A bomb set off by syringe-gun darts: each counted hit lowers syringeUses;
// hits within 0.1 s of a counted one are not counted. At 0 it explodes, once.
#include "platform/scene/Component.h"

class ParticleEffect;
class AudioClip;

class SyringeBomb : public Component {
public:
    int syringeUses = 0;
    float radius = 0;
    float force = 0;
    Ref<ParticleEffect> explosionParticle;
    // Named in the template so the clip is made when the template loads, not mid-game.
    AssetRef<AudioClip> explosionSound;
    bool isCooldown = false;
    bool explode = false;

    void AddSyringeUse();
    void Explode();
    void Cooldown() { isCooldown = false; }

    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override;
    void VisitFields(FieldVisitor& v) override;
};

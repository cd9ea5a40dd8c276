/*
 * Cycles one flag, explode, through fuse, blast and re-arming, each stage starting the next with a
 * delayed call by name. A collision at 0 s explodes at 0.1 s, and the bomb can be set off again at
 * 1.1 s.
 */
#include "CollideExplode.h"

#include "Effects.h"
#include "platform/audio/AudioClip.h"
#include "platform/render/ParticleEffect.h"

void CollideExplode::VisitFields(FieldVisitor& v) {
    v("explosionParticle", explosionParticle);
    v("explosionSound", explosionSound);
    v("radius", radius, AtLeast(0));
    v("force", force, AtLeast(0));
}

bool CollideExplode::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    if (name == "Explode") {
        Explode();
        return true;
    }
    if (name == "ExplodeCooldown") {
        ExplodeCooldown();
        return true;
    }
    return Component::ReceiveMessage(name, arg);
}

void CollideExplode::OnStart() { Invoke("ExplodeCooldown", 0.1f); }

void CollideExplode::OnCollisionBegin(const Collision&) { Damage(); }

// The flag is set before the fuse starts, so further contacts during the fuse or the cooldown
// don't queue a second blast.
void CollideExplode::Damage() {
    if (explode) return;
    explode = true;
    Invoke("Explode", 0.1f);
}

void CollideExplode::Explode() {
    PlayEffect(explosionParticle.Get());
    // A fixed 35 damage with an upward hit direction; radius and force come from the fields.
    ExplosionSweep(GetTransform().Position(), radius, force, 35.0f, true, explosionSound.Get(), attacker.Get());
    Invoke("ExplodeCooldown", 1.0f);
}

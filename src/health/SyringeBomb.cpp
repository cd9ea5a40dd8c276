/*
 * Counts spaced-out hits and explodes when the count runs out. A counted hit sets isCooldown, and
 * the "Cooldown" message scheduled 0.1 s later clears it through ReceiveMessage.
 */
#include "SyringeBomb.h"

#include "Effects.h"
#include "platform/audio/AudioClip.h"
#include "platform/render/ParticleEffect.h"

void SyringeBomb::VisitFields(FieldVisitor& v) {
    v("syringeUses", syringeUses, AtLeast(0));
    v("radius", radius, AtLeast(0));
    v("force", force, AtLeast(0));
    v("explosionParticle", explosionParticle);
    v("explosionSound", explosionSound);
}

bool SyringeBomb::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    if (name == "Cooldown") {
        Cooldown();
        return true;
    }
    return Component::ReceiveMessage(name, arg);
}

void SyringeBomb::AddSyringeUse() {
    // With syringeUses at 2 and hits at 0, 0.05 and 0.2 s, the second is dropped and the third
    // explodes the bomb.
    if (isCooldown) return;
    isCooldown = true;
    --syringeUses;
    // Further hits take the count below 0 and come here again; the explode flag then prevents a
    // second blast.
    if (syringeUses <= 0) Explode();
    Invoke("Cooldown", 0.1f);
}

void SyringeBomb::Explode() {
    if (explode) return;
    explode = true;
    PlayEffect(explosionParticle.Get());
    ExplosionSweep(GetTransform().Position(), radius, force, 50.0f, false, explosionSound.Get());
}

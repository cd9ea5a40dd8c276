/*
 * Turns any hit into a single delayed explosion, whatever the damage amount. TakeDamage schedules
 * "Explode" by name, ReceiveMessage routes that name to Explode, and the explode flag stops every
 * run after the first.
 */
#include "RedBarrel.h"

#include "Effects.h"
#include "platform/audio/AudioClip.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/scene/Engine.h"
#include "spawner/ObjectForSpawn.h"

void RedBarrel::VisitFields(FieldVisitor& v) {
    HealthManager::VisitFields(v);
    v("obj", obj);
    v("renderer", renderer);
    v("explosionParticle", explosionParticle);
    v("explosionSound", explosionSound);
    v("radius", radius, AtLeast(0));
    v("force", force, AtLeast(0));
}

bool RedBarrel::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    if (name == "Explode") {
        Explode();
        return true;
    }
    return HealthManager::ReceiveMessage(name, arg);
}

void RedBarrel::TakeDamage(Vector3, Vector3, float, Collider*, SceneObject*) { Invoke("Explode", 0.1f); }

void RedBarrel::Explode() {
    if (explode) return;
    // Several hits within the delay each schedule their own "Explode"; the first to arrive sets
    // this flag and the others return above.
    explode = true;
    if (ObjectForSpawn* s = obj.Get()) s->SetPreview(true);
    // A mesh on its own child object goes with everything attached to it (a lid).
    if (MeshRenderer* r = renderer.Get()) {
        // Deactivating the barrel's own object would switch this component off too, so there only
        // the mesh is hidden.
        if (&r->Owner() == &Owner()) r->SetEnabled(false);
        else r->Owner().SetActive(false);
    }
    PlayEffect(explosionParticle.Get());
    Destroy(&Owner(), 2.0f);
    ExplosionSweep(GetTransform().Position(), radius, force, 50.0f, false, explosionSound.Get());
}

/*
 * Each tick polls the effects on and below the owner, records in played_ that one was seen alive,
 * and destroys the owner on a later tick that finds none alive.
 */
#include "ParticleSystemAutoDestroy.h"

#include "platform/render/ParticleEffect.h"
#include "platform/scene/Engine.h"

void ParticleSystemAutoDestroy::OnStart() { ps = GetComponent<ParticleEffect>(); }

bool ParticleSystemAutoDestroy::AnyAlive() const {
    for (ParticleEffect* p : GetComponentsInChildren<ParticleEffect>(true))
        if (p->IsAlive()) return true;
    return false;
}

void ParticleSystemAutoDestroy::Tick() {
    if (!ps.Get() || Owner().IsDestroying()) return;
    if (AnyAlive()) {
        played_ = true;
        return;
    }
    if (played_) Destroy(&Owner());
}

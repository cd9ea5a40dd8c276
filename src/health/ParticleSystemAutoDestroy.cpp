#include "ParticleSystemAutoDestroy.h"

#include "platform/render/ParticleEffect.h"
#include "platform/scene/Engine.h"

void ParticleSystemAutoDestroy::OnStart() { ps = GetComponent<ParticleEffect>(); }

void ParticleSystemAutoDestroy::Tick() {
    if (ParticleEffect* p = ps.Get(); p && !p->IsAlive()) Destroy(&Owner());
}

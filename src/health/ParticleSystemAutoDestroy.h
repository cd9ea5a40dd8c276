#pragma once
// Removes its object once its particle effect has finished.
#include "platform/scene/Component.h"

class ParticleEffect;

class ParticleSystemAutoDestroy : public Component {
public:
    Ref<ParticleEffect> ps;
    void OnStart() override;
    void Tick() override;
};

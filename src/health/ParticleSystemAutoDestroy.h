#pragma once
// Removes its object once its one-shot effect has played and finished: the
// splinters of a broken crate, the shards of a pane, an explosion with its
// fire, smoke and sparks. The effect counts as finished when neither it nor
// any particle effect below it emits or has a particle left. An effect that
// has not played yet (one waiting inside its prop for the break) is left
// alone. Without a particle effect on its object it does nothing.
#include "platform/scene/Component.h"

class ParticleEffect;

class ParticleSystemAutoDestroy : public Component {
public:
    Ref<ParticleEffect> ps;
    void OnStart() override;
    void Tick() override;

private:
    bool played_ = false;
    bool AnyAlive() const;
};

#pragma once
// The animation module: in the animation phase of every frame, evaluates
// every enabled AnimationController on an active object with the scaled frame
// time (see AnimationController for what one evaluation does).
//
//   engine.AddModule(std::make_unique<AnimationSystem>());
#include "platform/scene/EngineModule.h"

class AnimationSystem final : public EngineModule {
public:
    const char* ModuleName() const override { return "animation"; }
    void Animate(float dt) override;
};

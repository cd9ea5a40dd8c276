#include "platform/anim/AnimationSystem.h"

#include "platform/anim/AnimationController.h"

void AnimationSystem::Animate(float dt) {
    // A copy: hooks reached from an evaluation may create or destroy controllers.
    std::vector<Ref<AnimationController>> all;
    all.reserve(AnimationController::All().size());
    for (AnimationController* c : AnimationController::All()) all.emplace_back(c);
    for (auto& r : all) {
        AnimationController* c = r.Get();
        if (c && c->IsActiveAndEnabled() && c->Started()) c->Evaluate(dt);
    }
}

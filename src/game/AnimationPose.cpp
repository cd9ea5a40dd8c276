/*
 * Writes its listed parameters again on each tick, replacing values set elsewhere in between.
 */
#include "AnimationPose.h"

#include "platform/anim/AnimationController.h"

void AnimationPose::Tick() {
    auto* anim = GetComponent<AnimationController>();
    if (!anim) return;
    for (auto& f : floats) anim->SetFloat(f.name, f.value);
    // The cast drops the fraction: 2.9 becomes 2.
    for (auto& i : ints) anim->SetInteger(i.name, static_cast<int>(i.value));
    for (auto& b : bools) anim->SetBool(b, true);
}

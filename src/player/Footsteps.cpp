/*
 * Times step sounds by the height of the foot bones. Tick follows one foot at a time and keeps the
 * highest lift so far in maxDist, with the value from the frame before in oldDist. PlayFootStep
 * compares the two and clears both when a step goes out. OnStart has to find the bones and the
 * parameter ids first; without a bone to follow, only landings are heard.
 */
#include "Footsteps.h"

#include <algorithm>

#include "platform/anim/AnimationController.h"
#include "platform/anim/HumanoidRig.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/scene/Random.h"

void Footsteps::VisitFields(FieldVisitor& v) {
    v("stepClips", stepClips);
    v("index", index, AtLeast(0));
}

void Footsteps::OnStart() {
    if (!anim) anim = GetComponent<AnimationController>();
    if (HumanoidRig* rig = anim ? anim->Rig() : nullptr) {
        lFoot = rig->Bone(HumanBone::LeftFoot);
        rFoot = rig->Bone(HumanBone::RightFoot);
    }
    groundedBool = AnimationController::ParameterId("Grounded");
    aimBool = AnimationController::ParameterId("Aim");
}

void Footsteps::Tick() {
    AnimationController* a = anim.Get();
    if (!a) return;
    const bool groundedNow = a->GetBool(groundedBool);
    // Landing is the change from not grounded to grounded; grounded starts true, so a player who
    // begins on the floor makes no landing sound.
    if (!grounded && groundedNow) PlayFootStep();
    grounded = groundedNow;

    const float threshold = a->GetBool(aimBool) ? 0.11f : 0.15f;
    if (!grounded || a->Velocity().Magnitude() <= kMinRootSpeed) return;
    SceneObject* foot = (step == Foot::LEFT ? lFoot : rFoot).Get();
    if (!foot) return;
    // Copied before maxDist takes in this frame's height; afterwards the two would always be equal
    // and PlayFootStep could not tell a rising foot.
    oldDist = maxDist;
    dist = foot->GetTransform().Position().y - GetTransform().Position().y;
    maxDist = std::max(maxDist, dist);
    if (dist <= threshold) {
        PlayFootStep();
        step = step == Foot::LEFT ? Foot::RIGHT : Foot::LEFT;
    }
}

void Footsteps::PlayFootStep() {
    if (oldDist < maxDist) return;
    oldDist = maxDist = 0;
    const int n = static_cast<int>(stepClips.size());
    if (n < 2) {
        // Nothing to alternate with: play the one clip there is, if any.
        index = 0;
        if (n == 1) Audio::PlayClipAtPoint(stepClips[0], GetTransform().Position(), kStepVolume);
        return;
    }
    // Uniform among every clip but the last one played.
    int pick = Random::Range(0, n - 1);
    // Steps over the last clip: with 4 clips and index 2, picks 0 and 1 stay as they are and 2
    // becomes 3.
    index = pick >= index ? pick + 1 : pick;
    Audio::PlayClipAtPoint(stepClips[index], GetTransform().Position(), kStepVolume);
}

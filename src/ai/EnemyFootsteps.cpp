/*
 * Sounds an NPC's steps from the foot positions stored by OnPosePass: Tick compares them with the
 * body's pivot while the animation moves faster than 1.4, and the two played flags make the feet
 * take turns.
 */
#include "EnemyFootsteps.h"

#include "platform/anim/AnimationController.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/scene/Random.h"

namespace EnemyAI {

void EnemyFootsteps::VisitFields(FieldVisitor& v) {
    v("stepClips", stepClips);
    v("index", index, AtLeast(0));
    v("isLeftFootAhead", isLeftFootAhead);
}

void EnemyFootsteps::OnCreate() { anim = GetComponent<AnimationController>(); }

void EnemyFootsteps::OnPosePass(int) {
    if (AnimationController* a = anim.Get()) {
        leftFootIKPos = a->GetIKPosition(IKGoal::LeftFoot);
        rightFootIKPos = a->GetIKPosition(IKGoal::RightFoot);
    }
}

void EnemyFootsteps::Tick() {
    AnimationController* a = anim.Get();
    if (!a || a->Velocity().Magnitude() <= 1.4f) return;
    const Vector3 pivot = a->PivotPosition();
    // A foot resting near the pivot for many frames sounds once, since only the other foot's step
    // clears its flag.
    if (Vector3::Distance(leftFootIKPos, pivot) <= 0.15f && !playedLeftFoot) {
        PlayFootStep();
        playedLeftFoot = true;
        playedRightFoot = false;
    }
    if (Vector3::Distance(rightFootIKPos, pivot) <= 0.15f && !playedRightFoot) {
        PlayFootStep();
        playedLeftFoot = false;
        playedRightFoot = true;
    }
}

void EnemyFootsteps::PlayFootStep() {
    const int n = static_cast<int>(stepClips.size());
    if (n == 0) return;
    if (n > 1) {
        // Any clip but the last one played.
        int pick = Random::Range(0, n - 1);
        // Steps over the last clip: with 4 clips and index 1, draws of 0, 1, 2 become 0, 2, 3.
        index = pick >= index ? pick + 1 : pick;
    } else {
        index = 0;
    }
    Audio::PlayClipAtPoint(stepClips[index], GetTransform().Position(), 0.1f);
}

}  // namespace EnemyAI

/*
 * Attaches the syringe model to the player's right hand once, at start, looking the hand up
 * through the tag and the rig.
 */
#include "SyringeHand.h"

#include "platform/anim/AnimationController.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"

void SyringeHand::VisitFields(FieldVisitor& v) {
    v("model", model);
    v("handPosition", handPosition);
    v("handRotation", handRotation);
}

void SyringeHand::OnStart() {
    SceneObject* m = model.Get();
    // Having no model ends quietly; only a missing hand is warned about.
    if (!m) return;
    SceneObject* player = Engine::Get().FindWithTag("Player");
    AnimationController* anim = player ? player->GetComponentInChildren<AnimationController>(true) : nullptr;
    Transform* hand = anim ? anim->GetBoneTransform(HumanBone::RightHand) : nullptr;
    if (!hand) {
        Log::Warning(Owner().name + ": no player with a rigged right hand to hold the syringe");
        return;
    }
    // Parented first, because the local position and rotation below are measured in the hand's
    // frame.
    m->GetTransform().SetParent(hand, false);
    m->GetTransform().SetLocalPosition(handPosition);
    m->GetTransform().SetLocalRotation(Quaternion::Euler(handRotation));
}

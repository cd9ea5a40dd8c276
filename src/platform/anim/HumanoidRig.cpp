/*
 * Keeps a table from humanoid bones to scene objects below the owner, together with each bone's
 * rest pose. FindBones fills the table by name, Build creates what is missing and lays all bones
 * out for a height, and both end by recording the rest pose. ResetPose later writes that record
 * back.
 */
#include "platform/anim/HumanoidRig.h"

#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace {
// Offsets from each bone's parent, as fractions of the height.
Vector3 Offset(HumanBone b) {
    // Offsets add up along the chain: the head joint sits at 0.88 of the height, which is 1.584
    // for a height of 1.8.
    switch (b) {
        case HumanBone::Hips: return {0, 0.53f, 0};
        case HumanBone::Spine: return {0, 0.055f, 0};
        case HumanBone::Chest: return {0, 0.1f, 0};
        case HumanBone::Neck: return {0, 0.15f, 0};
        case HumanBone::Head: return {0, 0.045f, 0};
        case HumanBone::LeftShoulder: return {-0.025f, 0.125f, 0};
        case HumanBone::RightShoulder: return {0.025f, 0.125f, 0};
        case HumanBone::LeftUpperArm: return {-0.075f, -0.005f, 0};
        case HumanBone::RightUpperArm: return {0.075f, -0.005f, 0};
        case HumanBone::LeftLowerArm:
        case HumanBone::RightLowerArm: return {0, -0.17f, 0};
        case HumanBone::LeftHand:
        case HumanBone::RightHand: return {0, -0.15f, 0};
        case HumanBone::LeftUpperLeg: return {-0.05f, -0.02f, 0};
        case HumanBone::RightUpperLeg: return {0.05f, -0.02f, 0};
        case HumanBone::LeftLowerLeg:
        case HumanBone::RightLowerLeg: return {0, -0.245f, 0};
        case HumanBone::LeftFoot:
        case HumanBone::RightFoot: return {0, -0.24f, 0};
        case HumanBone::LeftToes:
        case HumanBone::RightToes: return {0, -0.02f, 0.07f};
        default: return {};
    }
}
}  // namespace

void HumanoidRig::VisitFields(FieldVisitor& v) {
    v("height", height);
    v("build", build);
}

void HumanoidRig::OnCreate() {
    // Existing bones win, so a copied skeleton keeps its own proportions instead of being laid out
    // again.
    if (FindBones()) return;
    if (build) Build(height);
}

HumanoidRig& HumanoidRig::Build(float h) {
    // Written as a negated test so that NaN falls back to 1.8 along with zero, negative and tiny
    // heights.
    if (!(h > 0.05f)) h = 1.8f;
    height = h;
    FindBones();
    // Index order guarantees that a parent's slot is filled before its children ask for it.
    for (int i = 0; i < kHumanBoneCount; ++i) {
        auto b = static_cast<HumanBone>(i);
        SceneObject* obj = bones_[i].Get();
        if (!obj) {
            auto parent = HumanBoneParent(b);
            SceneObject* p = parent ? bones_[static_cast<int>(*parent)].Get() : &Owner();
            std::string name(HumanBoneName(b));
            // Bones are plain objects; under a template prototype they stay inactive with it.
            obj = Engine::Get().Adopt(std::make_unique<SceneObject>(name), p, true);
            obj->SetLayer(Owner().Layer());
            bones_[i].Reset(obj);
        }
        // Applies to found bones as well, so Build overwrites any pose or proportions they had.
        obj->GetTransform().SetLocalPose(Offset(b) * h, Quaternion::identity());
    }
    // FindBones may have recorded the old poses above, so the rest must be taken again after the
    // new layout.
    TakeRest();
    return *this;
}

bool HumanoidRig::FindBones() {
    for (auto& b : bones_) b.Reset();
    Owner().ForEachInHierarchy([&](SceneObject& o) {
        // The owner is skipped so that a character which is itself named like a bone is not taken
        // for one.
        if (&o == &Owner()) return;
        if (auto b = HumanBoneFromName(o.name)) {
            auto& slot = bones_[static_cast<int>(*b)];
            // When names repeat, the first object visited keeps the slot.
            if (!slot.Get()) slot.Reset(&o);
        }
    });
    if (!bones_[0].Get()) return false;
    TakeRest();
    return true;
}

// Records whatever local pose the bones have now. Calling FindBones while a clip has them posed
// would therefore make that pose the new rest.
void HumanoidRig::TakeRest() {
    for (int i = 0; i < kHumanBoneCount; ++i) {
        if (SceneObject* o = bones_[i].Get()) {
            restRotation_[i] = o->GetTransform().LocalRotation();
            restPosition_[i] = o->GetTransform().LocalPosition();
        }
    }
}

Transform* HumanoidRig::GetBoneTransform(HumanBone b) const {
    int i = static_cast<int>(b);
    if (i < 0 || i >= kHumanBoneCount) return nullptr;
    SceneObject* o = bones_[i].Get();
    return o ? &o->GetTransform() : nullptr;
}

void HumanoidRig::ResetPose() {
    for (int i = 0; i < kHumanBoneCount; ++i)
        if (SceneObject* o = bones_[i].Get()) o->GetTransform().SetLocalPose(restPosition_[i], restRotation_[i]);
}

#pragma once
// A humanoid skeleton made of scene objects under the character's object:
// Hips > Spine > Chest > Neck > Head, the shoulders and arms under the chest,
// the legs under the hips (see HumanBone). The object's origin is between the
// feet on the ground, +z is the way the character faces, +x its right.
//
// Build(height) makes the bones in proportion to the given height, in a rest
// pose with every local rotation zero: standing, arms hanging at the sides.
// A rig whose bones already exist (a template copy) finds them by name when
// it is created; with `build` on and no bones found it builds them then.
// Rest poses are taken when the bones are found or built, so clips pose
// every bone relative to its rest.
#include <array>

#include "platform/anim/HumanBone.h"
#include "platform/scene/Component.h"

class HumanoidRig final : public Component {
public:
    float height = 1.8f;
    bool build = true;  // build the bones at creation when none exist

    // Makes (or remakes the poses of) every bone for `height`; returns this.
    HumanoidRig& Build(float height);
    // Finds the bones among the object's descendants by name; false when the
    // hips are missing. Toes are optional.
    bool FindBones();

    // The bone's transform, or null when the rig has no such bone.
    Transform* GetBoneTransform(HumanBone b) const;
    SceneObject* Bone(HumanBone b) const { return bones_[static_cast<int>(b)].Get(); }
    bool HasBones() const { return bones_[0].Get() != nullptr; }
    Quaternion RestRotation(HumanBone b) const { return restRotation_[static_cast<int>(b)]; }
    Vector3 RestPosition(HumanBone b) const { return restPosition_[static_cast<int>(b)]; }
    // Puts every bone back in its rest pose.
    void ResetPose();

    void VisitFields(FieldVisitor& v) override;
    void OnCreate() override;

private:
    void TakeRest();
    std::array<Ref<SceneObject>, kHumanBoneCount> bones_;
    std::array<Quaternion, kHumanBoneCount> restRotation_{};
    std::array<Vector3, kHumanBoneCount> restPosition_{};
};

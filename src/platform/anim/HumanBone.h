#pragma once
// The bones of a humanoid rig. The scene objects of a rig carry these names
// ("Hips", "LeftUpperArm", ...), which is how a rig loaded from a template is
// found again.
#include <optional>
#include <string_view>

enum class HumanBone {
    Hips, Spine, Chest, Neck, Head,
    LeftShoulder, LeftUpperArm, LeftLowerArm, LeftHand,
    RightShoulder, RightUpperArm, RightLowerArm, RightHand,
    LeftUpperLeg, LeftLowerLeg, LeftFoot, LeftToes,
    RightUpperLeg, RightLowerLeg, RightFoot, RightToes,
    Count
};
inline constexpr int kHumanBoneCount = static_cast<int>(HumanBone::Count);

std::string_view HumanBoneName(HumanBone b);
std::optional<HumanBone> HumanBoneFromName(std::string_view name);
// The bone a bone hangs from in the standard rig (Hips: none).
std::optional<HumanBone> HumanBoneParent(HumanBone b);

// Inverse-kinematics goals: the end bones a pose pass can pull to a point.
enum class IKGoal { LeftFoot, RightFoot, LeftHand, RightHand };

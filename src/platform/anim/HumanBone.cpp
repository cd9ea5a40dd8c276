/*
 * Maps humanoid bones to their names and parents through two tables indexed by the enum value.
 */
#include "platform/anim/HumanBone.h"

#include <array>

namespace {
// Both tables must follow the enum's order.
constexpr std::array<std::string_view, kHumanBoneCount> kNames = {
    "Hips", "Spine", "Chest", "Neck", "Head",
    "LeftShoulder", "LeftUpperArm", "LeftLowerArm", "LeftHand",
    "RightShoulder", "RightUpperArm", "RightLowerArm", "RightHand",
    "LeftUpperLeg", "LeftLowerLeg", "LeftFoot", "LeftToes",
    "RightUpperLeg", "RightLowerLeg", "RightFoot", "RightToes"};
// Each parent has a lower index than its child; HumanoidRig::Build relies on that to create
// parents first.
constexpr std::array<int, kHumanBoneCount> kParents = {
    -1, 0, 1, 2, 3,
    2, 5, 6, 7,
    2, 9, 10, 11,
    0, 13, 14, 15,
    0, 17, 18, 19};
}  // namespace

std::string_view HumanBoneName(HumanBone b) {
    int i = static_cast<int>(b);
    return i >= 0 && i < kHumanBoneCount ? kNames[i] : std::string_view("?");
}

std::optional<HumanBone> HumanBoneFromName(std::string_view name) {
    for (int i = 0; i < kHumanBoneCount; ++i)
        if (kNames[i] == name) return static_cast<HumanBone>(i);
    return std::nullopt;
}

std::optional<HumanBone> HumanBoneParent(HumanBone b) {
    int i = static_cast<int>(b);
    // Hips leaves here too, so its -1 is never cast to a bone.
    if (i <= 0 || i >= kHumanBoneCount) return std::nullopt;
    return static_cast<HumanBone>(kParents[i]);
}

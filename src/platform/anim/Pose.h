#pragma once
// A humanoid pose as offsets from each bone's rest pose: a rotation per bone
// with a weight (0: the bone is not animated by this pose and keeps whatever
// lies below it), and a hips offset. Clips write poses; the controller blends
// them by weight and layer.
#include <array>

#include "platform/anim/HumanBone.h"
#include "platform/math/Math.h"

struct Pose {
    std::array<Quaternion, kHumanBoneCount> rotation{};
    std::array<float, kHumanBoneCount> weight{};
    Vector3 hipsOffset;
    float hipsWeight = 0;

    void Clear() {
        rotation.fill(Quaternion::identity());
        weight.fill(0.0f);
        hipsOffset = {};
        hipsWeight = 0;
    }
    // Sets a bone's rotation offset from Euler angles in degrees.
    void Set(HumanBone b, float x, float y = 0, float z = 0) {
        int i = static_cast<int>(b);
        rotation[i] = Quaternion::Euler(x, y, z);
        weight[i] = 1.0f;
    }
    void Hips(Vector3 offset) {
        hipsOffset = offset;
        hipsWeight = 1.0f;
    }
    // this = this x (1 - t) + other x t, bone by bone; a bone animated on one
    // side only keeps that side's rotation while its weight fades.
    void BlendTowards(const Pose& other, float t);
    // Adds `other` scaled by `w` into an accumulating weighted sum (see Normalise).
    void Accumulate(const Pose& other, float w);
    void Normalise();

    Pose() { Clear(); }
};

inline Quaternion NLerp(Quaternion a, Quaternion b, float t) {
    if (Quaternion::Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    Quaternion q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    return q.Normalized();
}

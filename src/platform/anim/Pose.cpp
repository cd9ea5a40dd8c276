/*
 * Mixes poses in two ways: BlendTowards fades one pose into another, while Accumulate sums any
 * number of weighted poses and needs Normalise before the result is used.
 */
#include "platform/anim/Pose.h"

#include <cmath>

void Pose::BlendTowards(const Pose& o, float t) {
    for (int i = 0; i < kHumanBoneCount; ++i) {
        // The rotation moves by the other side's share of the total. Weights 0.5 and 1 at t = 0.5
        // give 0.25 and 0.5, so it goes two thirds of the way.
        float wa = weight[i] * (1 - t), wb = o.weight[i] * t;
        float w = wa + wb;
        if (w <= 0) continue;
        if (weight[i] <= 0) {
            rotation[i] = o.rotation[i];
        } else if (o.weight[i] > 0) {
            rotation[i] = NLerp(rotation[i], o.rotation[i], wb / w);
        }
        weight[i] = w;
    }
    float ha = hipsWeight * (1 - t), hb = o.hipsWeight * t;
    if (ha + hb > 0) {
        Vector3 a = hipsWeight > 0 ? hipsOffset : o.hipsOffset;
        Vector3 b = o.hipsWeight > 0 ? o.hipsOffset : hipsOffset;
        hipsOffset = Vector3::LerpUnclamped(a, b, hb / (ha + hb));
        hipsWeight = ha + hb;
    }
}

// Accumulation keeps raw quaternion sums (sign-aligned to identity) in
// `rotation` until Normalise(): a weighted mean of nearby rotations.
void Pose::Accumulate(const Pose& o, float w) {
    if (w <= 0) return;
    for (int i = 0; i < kHumanBoneCount; ++i) {
        if (o.weight[i] <= 0) continue;
        Quaternion q = o.rotation[i];
        // A quaternion and its negative are the same rotation, but opposite signs would cancel in
        // the sum.
        if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
        float k = w * o.weight[i];
        // The first contribution clears the stored identity, which would otherwise count as an
        // extra rotation.
        if (weight[i] <= 0) rotation[i] = {0, 0, 0, 0};
        rotation[i] = {rotation[i].x + q.x * k, rotation[i].y + q.y * k, rotation[i].z + q.z * k,
                       rotation[i].w + q.w * k};
        weight[i] += k;
    }
    if (o.hipsWeight > 0) {
        float k = w * o.hipsWeight;
        if (hipsWeight <= 0) hipsOffset = {};
        hipsOffset += o.hipsOffset * k;
        hipsWeight += k;
    }
}

void Pose::Normalise() {
    for (int i = 0; i < kHumanBoneCount; ++i) {
        if (weight[i] <= 0) {
            rotation[i] = Quaternion::identity();
            continue;
        }
        rotation[i] = rotation[i].Normalized();
        weight[i] = std::fmin(weight[i], 1.0f);
    }
    if (hipsWeight > 0) {
        // Divide before capping: a sum with weight 1.5 needs 1.5 as its divisor, not 1.
        hipsOffset /= hipsWeight;
        hipsWeight = std::fmin(hipsWeight, 1.0f);
    }
}

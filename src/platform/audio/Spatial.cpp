#include "platform/audio/Spatial.h"

#include <algorithm>
#include <cmath>

namespace {
// How far a sound fully to one side pans: 1 would silence the far ear,
// which sounds unnatural on headphones.
constexpr float kPanWidth = 0.8f;
}

float DistanceGain(float distance, const SpatialSettings& s) {
    float minD = std::isfinite(s.minDistance) ? std::max(s.minDistance, 0.01f) : 1.0f;
    float maxD = std::isfinite(s.maxDistance) ? std::max(s.maxDistance, minD) : minD;
    if (!std::isfinite(distance)) distance = maxD;
    return minD / std::clamp(distance, minD, maxD);
}

StereoGains SpatialGains(Vector3 source, const ListenerPose& listener, const SpatialSettings& s) {
    float blend = std::isfinite(s.spatialBlend) ? std::clamp(s.spatialBlend, 0.0f, 1.0f) : 0.0f;
    if (blend <= 0.0f) return {};
    Vector3 local = Quaternion::Inverse(listener.rotation) * (source - listener.position);
    float distance = local.Magnitude();
    // A position that is not a number is nowhere: its positional part is silent.
    if (std::isnan(distance)) return {1.0f - blend, 1.0f - blend};
    float attenuation = DistanceGain(distance, s);
    // Left-right position on the unit circle around the listener's head;
    // a sound right on top of the listener is centred.
    float pan = distance > 1e-4f && std::isfinite(distance) ? std::clamp(local.x / distance, -1.0f, 1.0f) : 0.0f;
    float theta = (pan * kPanWidth + 1.0f) * (Mathf::PI / 4.0f);
    float left = std::sqrt(2.0f) * std::cos(theta) * attenuation;
    float right = std::sqrt(2.0f) * std::sin(theta) * attenuation;
    return {1.0f + (left - 1.0f) * blend, 1.0f + (right - 1.0f) * blend};
}

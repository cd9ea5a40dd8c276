#pragma once
// How a sound at a world position is heard by a listener: distance
// attenuation and stereo pan, blended with the plain 2D gains. Pure
// functions of their arguments; they never fail.
#include "platform/math/Math.h"

struct ListenerPose {
    Vector3 position = Vector3::zero();
    Quaternion rotation = Quaternion::identity();
};

struct SpatialSettings {
    // 0 plays as a 2D sound (no attenuation, centred), 1 fully positional.
    float spatialBlend = 1.0f;
    // Full volume up to minDistance; beyond it the gain falls as
    // minDistance / distance and holds its value past maxDistance.
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
};

struct StereoGains {
    float left = 1.0f;
    float right = 1.0f;
};

// Gain of distance attenuation alone, in (0, 1].
float DistanceGain(float distance, const SpatialSettings& s);
// Left and right gains for a sound at `source`: a centred sound has 1 in
// both; one fully to the listener's right has about 1.4 right and 0.2 left
// (an equal-power pan that keeps a little of the far side). A NaN position
// silences the positional part.
StereoGains SpatialGains(Vector3 source, const ListenerPose& listener, const SpatialSettings& s);

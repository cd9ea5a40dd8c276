#pragma once
// Uniform random numbers from one seedable generator per run.
#include <cstdint>

#include "platform/math/Math.h"

class Random {
public:
    static void InitState(uint32_t seed);
    // In [0, 1], both ends included.
    static float Value();
    // In [min, max].
    static float Range(float min, float max);
    // In [min, max): the upper bound is exclusive; min when max <= min.
    static int Range(int min, int max);
    static Vector3 InsideUnitSphere();
    static Vector3 OnUnitSphere();
    static Vector2 InsideUnitCircle();
    static Quaternion RandomRotation();
};

/*
 * Draws numbers, points and rotations from one process-wide Mersenne Twister generator, so the
 * same seed and the same order of calls repeat the same results.
 */
#include "Random.h"

#include <cmath>
#include <random>

namespace {
std::mt19937& Gen() {
    static std::mt19937 g(12345u);
    return g;
}
}  // namespace

void Random::InitState(uint32_t seed) { Gen().seed(seed); }

float Random::Value() {
    // 24 random bits mapped onto [0, 1] with both ends reachable.
    uint32_t bits = Gen()() >> 8;
    return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1u);
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(Gen());
}

Vector3 Random::OnUnitSphere() {
    float z = Range(-1.0f, 1.0f);
    float a = Range(0.0f, 2.0f * Mathf::PI);
    float r = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

// The cube root spreads points evenly by volume: a draw of 0.125 gives radius 0.5, which encloses
// an eighth of the sphere.
Vector3 Random::InsideUnitSphere() { return OnUnitSphere() * std::cbrt(Value()); }

Vector2 Random::InsideUnitCircle() {
    float a = Range(0.0f, 2.0f * Mathf::PI);
    // The square root does the same for area: 0.25 gives 0.5, the radius that encloses a quarter
    // of the disc.
    float r = std::sqrt(Value());
    return {r * std::cos(a), r * std::sin(a)};
}

Quaternion Random::RandomRotation() {
    return Quaternion::AngleAxis(Range(0.0f, 360.0f), OnUnitSphere());
}

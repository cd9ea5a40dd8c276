/*
 * Supplies the 3D value arithmetic that the quaternion code builds on, plus a bare four-component
 * vector. The geometric helpers are static functions over Dot, Cross and SqrMagnitude, and they
 * guard their divisions against near-zero lengths. Angles are in degrees. SmoothDamp is the one
 * helper that carries state between calls, through a velocity owned by the caller.
 */
#pragma once
#include <cmath>
#include <limits>

#include "Mathf.h"

// A 3D vector in world units, y up. Comparison is exact and component-wise;
// the infinite vector (all components +infinity) marks "no point".
struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 positiveInfinity() {
        constexpr float inf = std::numeric_limits<float>::infinity();
        return {inf, inf, inf};
    }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    // Infinity equals itself, so comparing with positiveInfinity() detects the marker, while a
    // vector with a NaN component is unequal even to itself.
    constexpr bool operator==(const Vector3&) const = default;
    // Index 0 is x, 1 is y, and any other value lands on z without a range check.
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

    float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Unit vector, or zero when the length is below 1e-5.
    Vector3 Normalized() const {
        float m = Magnitude();
        return m > 1e-5f ? *this / m : Vector3{};
    }
    void Normalize() { *this = Normalized(); }
    // False for the infinite marker as well as for any NaN component.
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order of arguments sets the sign: right x up is forward, and up x right is back.
    // Parallel or zero vectors give zero.
    static Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    // Works per component, so the result may equal neither input: (1, 5, 2) and (3, 0, 2) give (1,
    // 0, 2). fmin and fmax ignore a NaN when the other operand is a number.
    static Vector3 Min(Vector3 a, Vector3 b) { return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)}; }
    static Vector3 Max(Vector3 a, Vector3 b) { return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)}; }
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
        Vector3 d = target - current;
        float m = d.Magnitude();
        // Landing exactly on the target prevents overshoot, and the zero test keeps a negative
        // maxDelta from dividing by zero.
        if (m <= maxDelta || m == 0.0f) return target;
        return current + d / m * maxDelta;
    }
    static Vector3 ClampMagnitude(Vector3 v, float maxLength) {
        // Squared lengths suffice for the test, and the direction is kept when the vector is
        // shortened.
        float sq = v.SqrMagnitude();
        if (sq > maxLength * maxLength) return v * (maxLength / std::sqrt(sq));
        return v;
    }
    // Dividing by the squared length means onNormal need not be a unit vector: (3, 4, 0) onto (2,
    // 0, 0) is 6 / 4 times the normal, or (3, 0, 0). A near-zero normal gives zero.
    static Vector3 Project(Vector3 v, Vector3 onNormal) {
        float sq = onNormal.SqrMagnitude();
        if (sq < Mathf::Epsilon) return {};
        return onNormal * (Dot(v, onNormal) / sq);
    }
    // Removes the part of v along the normal, which may have any usable length. With a near-zero
    // normal v comes back unchanged.
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal) { return v - Project(v, planeNormal); }
    // The normal must be of unit length, but which side it points to does not matter. (1, -1, 0)
    // against up has a dot product of -1 and becomes (1, 1, 0).
    static Vector3 Reflect(Vector3 dir, Vector3 normal) { return dir - normal * (2.0f * Dot(normal, dir)); }
    // Unsigned angle in degrees; 0 when the product of the squared lengths is below 1e-15.
    static float Angle(Vector3 from, Vector3 to) {
        float sq = from.SqrMagnitude() * to.SqrMagnitude();
        if (sq < 1e-15f) return 0.0f;
        // Rounding can push the cosine of parallel vectors just past 1, where acos would return
        // NaN.
        float c = Mathf::Clamp(Dot(from, to) / std::sqrt(sq), -1.0f, 1.0f);
        return std::acos(c) * Mathf::Rad2Deg;
    }
    // Unsigned angle from `from` to `to`, negative when their cross product points against `axis`.
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
        float a = Angle(from, to);
        // From forward to right about up is +90, and the reverse is -90. Opposite vectors have a
        // zero cross product and so report +180.
        float s = Dot(axis, Cross(from, to));
        return s < 0.0f ? -a : a;
    }
    // Each axis is damped on its own with its own velocity component, and maxSpeed is passed to
    // each separately rather than applied to the combined length. The caller must keep velocity
    // between calls.
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                              float deltaTime, float maxSpeed = Mathf::Infinity) {
        return {Mathf::SmoothDamp(current.x, target.x, velocity.x, smoothTime, deltaTime, maxSpeed),
                Mathf::SmoothDamp(current.y, target.y, velocity.y, smoothTime, deltaTime, maxSpeed),
                Mathf::SmoothDamp(current.z, target.z, velocity.z, smoothTime, deltaTime, maxSpeed)};
    }
};
// Lets the scalar stand on the left as well.
inline constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

// A 4D vector, used by shaders and matrices.
struct Vector4 {
    // w starts at 0, so a point that should pick up a matrix's translation needs w set to 1.
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Vector4&) const = default;
};

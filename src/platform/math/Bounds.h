/*
 * Boxes are stored as centre and half-size, and the corner-based operations derive min and max on
 * demand, then convert back through FromMinMax. Box tests include the faces, whereas Rect leaves
 * out its far edges. Ray normalises its direction on construction, which makes the distances from
 * IntersectRay world lengths.
 */
#pragma once
#include <cmath>

#include "Vector3.h"

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length
    Ray() = default;
    Ray(Vector3 o, Vector3 d) : origin(o), direction(d.Normalized()) {}
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// An axis-aligned box given by its centre and half-size.
struct Bounds {
    Vector3 center;
    Vector3 extents;
    Bounds() = default;
    Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}
    // Each component of mn must not exceed that of mx; swapped corners give negative extents, and
    // Contains then rejects every point.
    static Bounds FromMinMax(Vector3 mn, Vector3 mx) { return Bounds((mn + mx) * 0.5f, mx - mn); }

    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    void SetMinMax(Vector3 mn, Vector3 mx) { *this = FromMinMax(mn, mx); }
    // The current box always counts, so start from the first point with zero size; a default
    // Bounds would keep its own centre inside the result.
    void Encapsulate(Vector3 p) { SetMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p)); }
    void Encapsulate(const Bounds& b) { SetMinMax(Vector3::Min(min(), b.min()), Vector3::Max(max(), b.max())); }
    // The amount is added to the full size, not to each side: Expand(2) moves every face out by 1.
    void Expand(float amount) { extents += Vector3{amount, amount, amount} * 0.5f; }
    bool Contains(Vector3 p) const {
        Vector3 a = min(), b = max();
        return p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y && p.z >= a.z && p.z <= b.z;
    }
    bool Intersects(const Bounds& o) const {
        Vector3 a = min(), b = max(), c = o.min(), d = o.max();
        return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
    }
    Vector3 ClosestPoint(Vector3 p) const { return Vector3::Max(min(), Vector3::Min(max(), p)); }
    float SqrDistance(Vector3 p) const { return (ClosestPoint(p) - p).SqrMagnitude(); }
    // Distance along the ray to the box, or false when it misses. A ray starting inside hits at 0.
    bool IntersectRay(const Ray& ray, float& distance) const {
        // The ray is clipped against one pair of faces per axis, and [tmin, tmax] is the stretch
        // inside all pairs so far. Starting tmin at 0 discards hits behind the origin. For a box
        // from -1 to 1 and a ray from x = -5 along +x, the x faces give 4 and 6, so the distance
        // is 4.
        float tmin = 0.0f, tmax = Mathf::Infinity;
        Vector3 mn = min(), mx = max();
        for (int i = 0; i < 3; ++i) {
            float o = ray.origin[i], d = ray.direction[i];
            // A ray parallel to these faces never crosses them, so it misses unless its origin
            // lies between them; this also avoids dividing by zero.
            if (std::fabs(d) < 1e-12f) {
                if (o < mn[i] || o > mx[i]) return false;
                continue;
            }
            float t1 = (mn[i] - o) / d, t2 = (mx[i] - o) / d;
            // A negative direction meets the max face first.
            if (t1 > t2) std::swap(t1, t2);
            tmin = std::fmax(tmin, t1);
            tmax = std::fmin(tmax, t2);
            if (tmin > tmax) return false;
        }
        distance = tmin;
        return true;
    }
    bool operator==(const Bounds&) const = default;
};

// A rectangle in pixels or normalised units; y grows as the rectangle's owner defines.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    Rect() = default;
    Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    // Half-open edges let rectangles that share a border claim a pixel only once.
    bool Contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    bool operator==(const Rect&) const = default;
};

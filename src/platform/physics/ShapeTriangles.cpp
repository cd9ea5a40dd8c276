#include "ShapeTriangles.h"

#include <algorithm>
#include <cmath>

void AppendBoxTriangles(Vector3 c, Vector3 size, std::vector<Vector3>& vertices, std::vector<int>& indices) {
    Vector3 h = size * 0.5f;
    // Each face: outward normal n and two in-plane axes with u x v = n.
    const Vector3 faces[6][3] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const auto& f : faces) {
        Vector3 n = Vector3::Scale(f[0], h), u = Vector3::Scale(f[1], h), v = Vector3::Scale(f[2], h);
        int base = static_cast<int>(vertices.size());
        Vector3 o = c + n;
        vertices.push_back(o - u - v);
        vertices.push_back(o + u - v);
        vertices.push_back(o + u + v);
        vertices.push_back(o - u + v);
        for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
    }
}

void AppendCapsuleTriangles(Vector3 c, float radius, float height, int axis, std::vector<Vector3>& vertices,
                            std::vector<int>& indices) {
    constexpr int kSegments = 12;   // around the axis
    constexpr int kHalfRings = 4;   // pole to equator
    float half = std::max(0.0f, height * 0.5f - radius);
    // Rings from the top pole to the bottom one; the equator appears twice
    // (once per cap) so the straight part joins them.
    struct Ring { float theta, offset; };
    std::vector<Ring> rings;
    for (int i = 0; i <= kHalfRings; ++i) rings.push_back({Mathf::PI * 0.5f * i / kHalfRings, half});
    for (int i = kHalfRings; i <= 2 * kHalfRings; ++i) rings.push_back({Mathf::PI * 0.5f * i / kHalfRings, -half});
    // Built along y, then turned by a cyclic swap of axes (which keeps the winding).
    auto place = [&](Vector3 p) {
        if (axis == 0) return c + Vector3(p.y, p.z, p.x);
        if (axis == 2) return c + Vector3(p.z, p.x, p.y);
        return c + p;
    };
    int base = static_cast<int>(vertices.size());
    for (const Ring& r : rings)
        for (int j = 0; j < kSegments; ++j) {
            float phi = 2.0f * Mathf::PI * j / kSegments;
            Vector3 p(std::sin(r.theta) * std::cos(phi) * radius, std::cos(r.theta) * radius + r.offset,
                      std::sin(r.theta) * std::sin(phi) * radius);
            vertices.push_back(place(p));
        }
    int ringCount = static_cast<int>(rings.size());
    for (int i = 0; i + 1 < ringCount; ++i)
        for (int j = 0; j < kSegments && !(i == kHalfRings && half == 0.0f); ++j) {
            int jn = (j + 1) % kSegments;
            int a = base + i * kSegments + j, b = base + i * kSegments + jn;
            int cc = base + (i + 1) * kSegments + jn, d = base + (i + 1) * kSegments + j;
            if (i != 0) indices.insert(indices.end(), {a, b, cc});            // not at the top pole
            if (i + 2 != ringCount) indices.insert(indices.end(), {a, cc, d});  // not at the bottom pole
        }
}

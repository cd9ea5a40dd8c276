/*
 * Generates primitive meshes, merges placed meshes into one, and registers the primitives as
 * built-in assets. Box, Plane and Quad place their corners directly in a Builder, while the round
 * shapes describe a profile that Lathe spins about the y axis. Both routes send triangles through
 * Builder::Triangle, which fixes the winding from an outward direction, so callers need not order
 * corners themselves. Done computes the bounds and moves the mesh out, so it must be the last call
 * on a Builder.
 */
#include "MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/scene/Assets.h"

namespace {
constexpr float kPi = 3.14159265358979f;

struct Builder {
    Mesh m;
    uint32_t Vertex(Vector3 p, Vector3 n, Vector2 uv) {
        m.positions.push_back(p);
        m.normals.push_back(n);
        m.uvs.push_back(uv);
        return static_cast<uint32_t>(m.positions.size() - 1);
    }
    // Adds a triangle and flips it when its winding disagrees with `outward`.
    void Triangle(uint32_t a, uint32_t b, uint32_t c, Vector3 outward) {
        Vector3 n = Vector3::Cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        // A triangle with no area gives a dot product of 0 and is kept unflipped. Lathe emits such
        // triangles where a ring shrinks to a point, as at a cone's tip.
        if (Vector3::Dot(n, outward) < 0) std::swap(b, c);
        m.indices.insert(m.indices.end(), {a, b, c});
    }
    void QuadFace(uint32_t a, uint32_t b, uint32_t c, uint32_t d, Vector3 outward) {
        Triangle(a, b, c, outward);
        Triangle(a, c, d, outward);
    }
    Mesh Done() {
        m.RecalculateBounds();
        // m is a member, so a plain return would copy the arrays.
        return std::move(m);
    }
};

// A surface of revolution about the y axis from a profile of (radius, y, v)
// points, bottom to top; caps close the ends when the radius there is not 0.
Mesh Lathe(const std::vector<Vector3>& profile, int segments, bool capBottom, bool capTop, bool smoothProfile) {
    Builder b;
    segments = std::max(3, segments);
    auto ring = [&](float r, float y, float v, Vector3 normalDir2d, std::vector<uint32_t>& out) {
        // Runs to s == segments so that the seam has two vertices at the same place, one with u =
        // 0 and one with u = 1. With 24 segments a ring has 25 vertices, and s = 6 lies on +z with
        // u = 0.25.
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPi * s / segments;
            Vector3 radial{std::cos(a), 0, std::sin(a)};
            Vector3 n = (radial * normalDir2d.x + Vector3{0, normalDir2d.y, 0}).Normalized();
            out.push_back(b.Vertex(radial * r + Vector3{0, y, 0}, n, {static_cast<float>(s) / segments, v}));
        }
    };
    // Each band between two profile points makes its own pair of rings. Sharing them would force
    // one normal on both sides of a corner and lose hard edges.
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
        Vector3 p0 = profile[i], p1 = profile[i + 1];
        // The side normal in the (radial, y) plane is the profile edge turned outward.
        Vector3 edge{p1.x - p0.x, p1.y - p0.y, 0};
        // A cylinder wall has edge (0, 2), which turns into (2, 0): straight out. A cone of radius
        // 0.5 and height 1 has edge (-0.5, 1), which turns into (1, 0.5): out and slightly up.
        Vector3 n2{edge.y, -edge.x, 0};
        n2 = n2.Normalized();
        auto normalAt = [&](size_t k) {
            if (!smoothProfile) return n2;
            // Smooth profiles (sphere, capsule) take the normal of the point on a circle.
            float ny = profile[k].z;  // z of a smooth profile point holds the normal's y
            // The radial part follows from the normal having length 1. The max keeps rounding in
            // ny from putting a negative number under the root.
            return Vector3{std::sqrt(std::max(0.0f, 1 - ny * ny)), ny, 0};
        };
        std::vector<uint32_t> r0, r1;
        ring(p0.x, p0.y, smoothProfile ? 0.0f : p0.z, normalAt(i), r0);
        ring(p1.x, p1.y, smoothProfile ? 0.0f : p1.z, normalAt(i + 1), r1);
        for (int s = 0; s < segments; ++s) {
            // r0[s] and r1[s + 1] are opposite corners of the quad, so their middle gives the
            // direction the quad faces around the axis, even when one ring has shrunk to the tip.
            Vector3 mid = (b.m.positions[r0[s]] + b.m.positions[r1[s + 1]]) * 0.5f;
            Vector3 out{mid.x, 0, mid.z};
            if (smoothProfile) out = b.m.normals[r0[s]] + b.m.normals[r1[s + 1]];
            else out = out.Normalized() * n2.x + Vector3{0, n2.y, 0};
            b.QuadFace(r0[s], r0[s + 1], r1[s + 1], r1[s], out);
        }
    }
    auto cap = [&](Vector3 p, float ny) {
        if (p.x <= 0) return;
        // The cap has its own rim vertices because its normal points straight along y, unlike the
        // side's at the same positions.
        uint32_t centre = b.Vertex({0, p.y, 0}, {0, ny, 0}, {0.5f, 0.5f});
        std::vector<uint32_t> rim;
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPi * s / segments;
            rim.push_back(b.Vertex({std::cos(a) * p.x, p.y, std::sin(a) * p.x}, {0, ny, 0},
                                   {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}));
        }
        for (int s = 0; s < segments; ++s) b.Triangle(centre, rim[s], rim[s + 1], {0, ny, 0});
    };
    if (capBottom) cap(profile.front(), -1);
    if (capTop) cap(profile.back(), 1);
    return b.Done();
}

// Profile of a sphere of `radius` centred at y = `centreY`, from angle a0 to a1
// (radians from the bottom pole); z carries the normal's y.
void Arc(std::vector<Vector3>& out, float radius, float centreY, float a0, float a1, int steps) {
    for (int i = 0; i <= steps; ++i) {
        float a = a0 + (a1 - a0) * i / steps;
        // Angle 0 gives c = -1, the bottom pole, and pi gives c = 1, the top. For radius 0.5
        // centred at 0, pi / 2 gives the equator point (0.5, 0, 0).
        float s = std::sin(a), c = -std::cos(a);
        out.push_back({radius * s, centreY + radius * c, c});
    }
}
}  // namespace

namespace MeshBuilder {

Mesh Box(Vector3 size) {
    Builder b;
    Vector3 h = size * 0.5f;
    struct Face {
        Vector3 n, u, v;
    };
    const Face faces[6] = {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                           {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
                           {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}};
    for (const Face& f : faces) {
        // For the +x face of a unit box, c is (0.5, 0, 0), du (0, 0, 0.5) and dv (0, 0.5, 0), so
        // the first corner is (0.5, -0.5, -0.5). Faces share no vertices, which keeps their
        // normals flat: 24 vertices in all.
        Vector3 c = Vector3::Scale(f.n, h), du = Vector3::Scale(f.u, h), dv = Vector3::Scale(f.v, h);
        uint32_t a = b.Vertex(c - du - dv, f.n, {0, 1});
        uint32_t bb = b.Vertex(c + du - dv, f.n, {1, 1});
        uint32_t cc = b.Vertex(c + du + dv, f.n, {1, 0});
        uint32_t d = b.Vertex(c - du + dv, f.n, {0, 0});
        b.QuadFace(a, bb, cc, d, f.n);
    }
    return b.Done();
}

Mesh Sphere(float radius, int segments, int rings) {
    std::vector<Vector3> profile;
    // At least two steps, because one would leave only the two poles and no surface.
    Arc(profile, radius, 0, 0, kPi, std::max(2, rings));
    return Lathe(profile, segments, false, false, true);
}

Mesh Cylinder(float radius, float height, int segments) {
    float h = height * 0.5f;
    return Lathe({{radius, -h, 1}, {radius, h, 0}}, segments, true, true, false);
}

Mesh Capsule(float radius, float height, int segments, int rings) {
    // Half the length of the straight wall, as height includes both round ends: 2 * 0.5 - 0.5 =
    // 0.5 by default. A height below the diameter gives 0, which makes a sphere.
    float h = std::max(0.0f, height * 0.5f - radius);
    std::vector<Vector3> profile;
    Arc(profile, radius, -h, 0, kPi / 2, std::max(1, rings / 2));
    // The first arc ends at y = -h and this one starts at y = h with the same radius, so the band
    // Lathe builds between them is the straight wall.
    Arc(profile, radius, h, kPi / 2, kPi, std::max(1, rings / 2));
    return Lathe(profile, segments, false, false, true);
}

Mesh Cone(float radius, float height, int segments) {
    float h = height * 0.5f;
    // No top cap, since the radius there is 0.
    return Lathe({{radius, -h, 1}, {0, h, 0}}, segments, true, false, false);
}

Mesh Plane(float width, float depth) {
    Builder b;
    float w = width * 0.5f, d = depth * 0.5f;
    Vector3 up{0, 1, 0};
    // Texture coordinates are in world units, so the default plane runs from 0 to 10 and a
    // repeating texture tiles once per unit.
    uint32_t a = b.Vertex({-w, 0, -d}, up, {0, 0}), bb = b.Vertex({w, 0, -d}, up, {width, 0});
    uint32_t c = b.Vertex({w, 0, d}, up, {width, depth}), e = b.Vertex({-w, 0, d}, up, {0, depth});
    b.QuadFace(a, bb, c, e, up);
    return b.Done();
}

Mesh Quad(float width, float height) {
    Builder b;
    float w = width * 0.5f, h = height * 0.5f;
    Vector3 n{0, 0, -1};
    uint32_t a = b.Vertex({-w, -h, 0}, n, {0, 1}), bb = b.Vertex({w, -h, 0}, n, {1, 1});
    uint32_t c = b.Vertex({w, h, 0}, n, {1, 0}), d = b.Vertex({-w, h, 0}, n, {0, 0});
    b.QuadFace(a, bb, c, d, n);
    return b.Done();
}

Mesh Merge(const std::vector<Part>& parts) {
    Mesh out;
    for (const Part& p : parts) {
        if (!p.mesh) continue;
        // Taken before this part's vertices are added, as its indices count from 0: after a
        // 24-vertex box, index 0 of the next part becomes 24.
        auto base = static_cast<uint32_t>(out.positions.size());
        // The inverse transpose keeps normals perpendicular to their surface under uneven scale,
        // where the plain transform would tilt them.
        Matrix4x4 normalMatrix = p.transform.Inverse().Transposed();
        for (size_t i = 0; i < p.mesh->positions.size(); ++i) {
            out.positions.push_back(p.transform.MultiplyPoint3x4(p.mesh->positions[i]));
            // Missing normals and uvs are filled in so that both arrays stay as long as positions;
            // a gap would shift the values of later parts.
            out.normals.push_back(i < p.mesh->normals.size()
                                      ? normalMatrix.MultiplyVector(p.mesh->normals[i]).Normalized()
                                      : Vector3::up());
            out.uvs.push_back(i < p.mesh->uvs.size() ? p.mesh->uvs[i] : Vector2{});
        }
        for (uint32_t idx : p.mesh->indices) out.indices.push_back(base + idx);
    }
    out.RecalculateBounds();
    return out;
}

void RegisterGenerator(AssetStore& store) {
    store.RegisterGenerator("builtin/mesh/", [](std::string_view id, std::string& error) -> std::unique_ptr<Asset> {
        std::string_view name = id.substr(std::string_view("builtin/mesh/").size());
        Mesh m;
        if (name == "box") m = Box();
        else if (name == "sphere") m = Sphere();
        else if (name == "cylinder") m = Cylinder();
        else if (name == "capsule") m = Capsule();
        else if (name == "cone") m = Cone();
        else if (name == "plane") m = Plane();
        else if (name == "quad") m = Quad();
        else {
            // The names here are written by hand and must follow the branches above.
            error = std::string(id) + ": no such built-in mesh (known: box, sphere, cylinder, capsule, cone, plane, quad)";
            return nullptr;
        }
        return std::make_unique<Mesh>(std::move(m));
    });
}

}  // namespace MeshBuilder

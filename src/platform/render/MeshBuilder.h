#pragma once
// Meshes built in code. Sizes follow the usual primitive conventions: the box
// is 1 unit on a side, the sphere 1 unit across, the cylinder and capsule 2
// units tall and 1 across, the cone 1 tall and 1 across, the plane 10 x 10
// facing up, the quad 1 x 1 facing -z (towards a camera that looks along +z).
// All are centred on the origin. Triangles wind so that the cross product of
// (b - a) and (c - a) points out of the surface.
#include <string_view>
#include <vector>

#include "platform/render/Mesh.h"

class AssetStore;

namespace MeshBuilder {
Mesh Box(Vector3 size = {1, 1, 1});
Mesh Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
Mesh Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
Mesh Capsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int rings = 8);
Mesh Cone(float radius = 0.5f, float height = 1.0f, int segments = 24);
Mesh Plane(float width = 10.0f, float depth = 10.0f);
Mesh Quad(float width = 1.0f, float height = 1.0f);

// A part of a merged mesh: a mesh placed by a transform.
struct Part {
    const Mesh* mesh = nullptr;
    Matrix4x4 transform;
};
// One mesh holding every part, moved by its transform (normals follow the
// rotation and scale). Null parts are skipped.
Mesh Merge(const std::vector<Part>& parts);

// The generator for ids "builtin/mesh/<name>" with the names box, sphere,
// cylinder, capsule, cone, plane and quad. Unknown names fail with an error
// that lists the known ones.
void RegisterGenerator(AssetStore& store);
}  // namespace MeshBuilder

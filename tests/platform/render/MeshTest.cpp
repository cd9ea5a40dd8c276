/*
 * Checks mesh geometry by arithmetic on vertices and indices, without drawing. A table pairs each
 * primitive with its builder and expected size, and two tests walk it: one compares winding with
 * the vertex normals, the other with the direction away from the centre, which also catches a mesh
 * whose winding and normals are flipped together. The remaining tests cover merging, copying a
 * mesh that holds GPU names, and loading the shapes by id.
 */
#include <gtest/gtest.h>

#include <functional>

#include "RenderFixture.h"
#include "platform/render/MeshBuilder.h"

namespace {

struct Primitive {
    const char* name;
    std::function<Mesh()> build;
    Vector3 size;  // expected bounds size
};

// A capsule's second argument is its full height with the caps included: radius 0.5 and height 2
// give a size of 2 in y, not 3. The plane is flat in y and the quad in z, hence their zero
// extents.
const Primitive kPrimitives[] = {
    {"box", [] { return MeshBuilder::Box({2, 3, 4}); }, {2, 3, 4}},
    {"sphere", [] { return MeshBuilder::Sphere(0.5f); }, {1, 1, 1}},
    {"cylinder", [] { return MeshBuilder::Cylinder(0.5f, 2.0f); }, {1, 2, 1}},
    {"capsule", [] { return MeshBuilder::Capsule(0.5f, 2.0f); }, {1, 2, 1}},
    {"cone", [] { return MeshBuilder::Cone(0.5f, 1.0f); }, {1, 1, 1}},
    {"plane", [] { return MeshBuilder::Plane(10, 10); }, {10, 0, 10}},
    {"quad", [] { return MeshBuilder::Quad(1, 1); }, {1, 1, 0}},
};

// Every triangle must wind outward (the renderer culls by winding) and agree
// with its vertex normals; indices must stay in range.
TEST(MeshBuilderTest, PrimitivesHaveTheirSizeAndOutwardWindingAndUnitNormals) {
    for (const Primitive& p : kPrimitives) {
        SCOPED_TRACE(p.name);
        Mesh m = p.build();
        ASSERT_FALSE(m.indices.empty());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        // Normals are looked up below with position indices, so there must be one for each vertex.
        ASSERT_EQ(m.normals.size(), m.positions.size());
        ASSERT_EQ(m.uvs.size(), m.positions.size());
        // The tolerance leaves room for round shapes whose flat facets fall slightly short of the
        // true radius.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(m.bounds.size()[i], p.size[i], 0.02f) << "axis " << i;
        EXPECT_NEAR(m.bounds.center.Magnitude(), 0, 1e-4f);
        for (const Vector3& n : m.normals) ASSERT_NEAR(n.Magnitude(), 1, 1e-3f);
        int disagreeing = 0;
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
            // Checked before the indices are used, and as an ASSERT, so a bad index ends the test
            // instead of reading past the vectors.
            ASSERT_LT(std::max({a, b, c}), m.positions.size());
            Vector3 face = Vector3::Cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
            // The cross product is twice the triangle's area long, so this skips areas below 5e-7,
            // where the direction is mostly rounding noise.
            if (face.SqrMagnitude() < 1e-12f) continue;  // pole slivers
            // The sum is not divided by three because only the sign of the dot product matters.
            Vector3 avg = m.normals[a] + m.normals[b] + m.normals[c];
            if (Vector3::Dot(face, avg) <= 0) ++disagreeing;
        }
        EXPECT_EQ(disagreeing, 0);
    }
}

// Works because these shapes are convex and centred on the origin, so a triangle's midpoint is
// itself an outward direction. The plane and quad cannot be tested this way: they pass through the
// origin and the dot product would be zero.
TEST(MeshBuilderTest, ClosedPrimitivesFaceAwayFromTheirCentre) {
    for (const char* name : {"box", "sphere", "cylinder", "capsule"}) {
        SCOPED_TRACE(name);
        Mesh m;
        for (const Primitive& p : kPrimitives)
            if (std::string(p.name) == name) m = p.build();
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            Vector3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]], c = m.positions[m.indices[t + 2]];
            Vector3 face = Vector3::Cross(b - a, c - a);
            if (face.SqrMagnitude() < 1e-12f) continue;
            ASSERT_GT(Vector3::Dot(face, (a + b + c) / 3.0f), 0) << "triangle " << t / 3 << " faces inward";
        }
    }
}

TEST(MeshBuilderTest, MergeMovesPartsAndOffsetsTheirIndices) {
    Mesh box = MeshBuilder::Box();
    Mesh merged = MeshBuilder::Merge({{&box, Matrix4x4::Translate({-2, 0, 0})},
                                      {nullptr, Matrix4x4::Identity()},
                                      {&box, Matrix4x4::TRS({3, 0, 0}, Quaternion::Euler(0, 90, 0), {1, 2, 1})}});
    // Exactly two boxes' worth: the entry with a null mesh adds nothing.
    ASSERT_EQ(merged.positions.size(), box.positions.size() * 2);
    ASSERT_EQ(merged.indices.size(), box.indices.size() * 2);
    EXPECT_EQ(merged.indices[box.indices.size()], box.indices[0] + box.positions.size());
    // The left box reaches -2 - 0.5 and the right one 3 + 0.5; the quarter turn only swaps its
    // equal x and z sides.
    EXPECT_NEAR(merged.bounds.min().x, -2.5f, 1e-4f);
    EXPECT_NEAR(merged.bounds.max().x, 3.5f, 1e-4f);
    EXPECT_NEAR(merged.bounds.max().y, 1.0f, 1e-4f);  // the second part is stretched to 2 tall
    // A box normal facing +x in the rotated part now faces -z.
    bool found = false;
    // Starts after the first box's normals, whose own -z face would otherwise satisfy the search.
    for (size_t i = box.positions.size(); i < merged.normals.size(); ++i)
        if (Vector3::Distance(merged.normals[i], {0, 0, -1}) < 1e-4f) found = true;
    EXPECT_TRUE(found);
}

TEST(MeshBuilderTest, CopiesNeverShareGpuNames) {
    Mesh a = MeshBuilder::Box();
    a.gpuVao = 7;
    a.gpuVbo = 8;
    Mesh b = a;
    // Had the copy kept the 7, two meshes would claim the same GPU object.
    EXPECT_EQ(b.gpuVao, 0u);
    EXPECT_EQ(b.positions.size(), a.positions.size());
    a.gpuVao = a.gpuVbo = 0;  // nothing to release in a headless test
}

class BuiltinMeshes : public SceneFixture {};

TEST_F(BuiltinMeshes, LoadByIdOnceAndUnknownNamesListTheKnownOnes) {
    Mesh* box = BuiltinMesh("box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Id(), "builtin/mesh/box");
    // The same pointer, not just an equal mesh: a second request reuses the first one.
    EXPECT_EQ(BuiltinMesh("box"), box);
    for (const char* n : {"sphere", "cylinder", "capsule", "cone", "plane", "quad"}) EXPECT_NE(BuiltinMesh(n), nullptr) << n;
    EXPECT_EQ(BuiltinMesh("torus"), nullptr);
    EXPECT_TRUE(log.Contains("builtin/mesh/torus", LogLevel::Error));
    EXPECT_TRUE(log.Contains("known: box, sphere", LogLevel::Error));
}

}  // namespace

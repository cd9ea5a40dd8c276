#pragma once
// A triangle mesh given as its own vertex and index arrays (three indices per
// triangle). On static scenery it collides as the exact triangles; as part of
// a body (or when `convex` is set) it collides as the convex hull of its
// vertices. A degenerate mesh (no triangle of non-zero area, an index out of
// range, a count not a multiple of three) is refused with a warning and the
// collider stays out of the world until a good mesh is set.
#include <vector>

#include "platform/physics/Collider.h"

class MeshCollider final : public Collider {
public:
    // True when the mesh was taken.
    bool SetMesh(std::vector<Vector3> vertices, std::vector<int> indices);
    const std::vector<Vector3>& Vertices() const { return vertices_; }
    const std::vector<int>& Indices() const { return indices_; }
    bool Convex() const { return convex_; }
    void SetConvex(bool convex);

    bool Describe(ColliderShape& out) const override;
    void VisitFields(FieldVisitor& v) override;

    // Whether the arrays make a usable mesh; `why` says what is wrong.
    static bool Valid(const std::vector<Vector3>& vertices, const std::vector<int>& indices, std::string& why);

protected:
    void AppendLocalTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const override;

private:
    std::vector<Vector3> vertices_;
    std::vector<int> indices_;
    bool convex_ = false;
    bool valid_ = false;
};

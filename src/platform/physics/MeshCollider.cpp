/*
 * Holds a triangle mesh for collision and admits only arrays that pass Valid. SetMesh checks first
 * and then takes both arrays, so a refusal leaves the previous mesh in use. Until a mesh has been
 * accepted, the shape description returns false and no triangles are appended.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/log/Log.h"

bool MeshCollider::Valid(const std::vector<Vector3>& vertices, const std::vector<int>& indices, std::string& why) {
    if (indices.empty() || indices.size() % 3 != 0) {
        why = "the index count (" + std::to_string(indices.size()) + ") is not a positive multiple of three";
        return false;
    }
    for (Vector3 p : vertices)
        if (!p.IsFinite()) {
            why = "a vertex is not finite";
            return false;
        }
    bool anyArea = false;
    for (size_t i = 0; i < indices.size(); i += 3) {
        // All three indices are checked before the vertices are read below. An index equal to the
        // vertex count is already out of range.
        for (size_t k = 0; k < 3; ++k)
            if (indices[i + k] < 0 || indices[i + k] >= static_cast<int>(vertices.size())) {
                why = "index " + std::to_string(indices[i + k]) + " is outside the " +
                      std::to_string(vertices.size()) + " vertices";
                return false;
            }
        Vector3 a = vertices[indices[i]], b = vertices[indices[i + 1]], c = vertices[indices[i + 2]];
        // The cross product's length is twice the triangle's area, so the limit corresponds to an
        // area of about 0.0000005. One triangle above it is enough; flat ones beside it are
        // tolerated.
        if (Vector3::Cross(b - a, c - a).SqrMagnitude() > 1e-12f) anyArea = true;
    }
    if (!anyArea) {
        why = "every triangle has zero area";
        return false;
    }
    return true;
}

bool MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> indices) {
    std::string why;
    if (!Valid(vertices, indices, why)) {
        Log::Warning("Refused the mesh of the " + Who() + ": " + why);
        return false;
    }
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    valid_ = true;
    ShapeChanged();
    return true;
}

void MeshCollider::SetConvex(bool convex) {
    if (convex == convex_) return;
    convex_ = convex;
    ShapeChanged();
}

bool MeshCollider::Describe(ColliderShape& out) const {
    if (!valid_) return false;
    out.kind = ColliderShape::Kind::Mesh;
    out.center = Center();
    // Lends pointers to the collider's own arrays, so they must not be used after the mesh is
    // replaced or the collider destroyed.
    out.vertices = &vertices_;
    out.indices = &indices_;
    out.convex = convex_;
    return true;
}

void MeshCollider::AppendLocalTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const {
    if (!valid_) return;
    int base = static_cast<int>(vertices.size());
    // The centre is added to the vertices here, while Describe leaves them untouched and gives the
    // centre separately.
    for (Vector3 p : vertices_) vertices.push_back(p + Center());
    for (int i : indices_) indices.push_back(base + i);
}

void MeshCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    bool convex = convex_;
    v("convex", convex);
    SetConvex(convex);
    // The arrays are visited as copies and taken through SetMesh, so a bad
    // mesh in a template is refused like one from code.
    std::vector<Vector3> verts = vertices_;
    std::vector<int> idx = indices_;
    v("vertices", verts);
    v("indices", idx);
    if (verts != vertices_ || idx != indices_) {
        // Two empty arrays mean that the mesh is taken away. SetMesh would refuse them and keep
        // the old one, so the state is cleared directly.
        if (verts.empty() && idx.empty()) {
            vertices_.clear();
            indices_.clear();
            valid_ = false;
            ShapeChanged();
        } else {
            SetMesh(std::move(verts), std::move(idx));
        }
    }
}

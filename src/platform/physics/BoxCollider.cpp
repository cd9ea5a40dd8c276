/*
 * Keeps the side lengths of a box collider and hands the same stored size to the shape description
 * and the triangle output. A size that differs from the stored one and passes the check goes
 * through ShapeChanged.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/log/Log.h"
#include "platform/physics/ShapeTriangles.h"

void BoxCollider::SetSize(Vector3 size) {
    if (!size.IsFinite() || size.x <= 0 || size.y <= 0 || size.z <= 0) {
        Log::Warning("Refused box size (" + std::to_string(size.x) + ", " + std::to_string(size.y) + ", " +
                     std::to_string(size.z) + ") for the " + Who() + ": every side must be positive");
        return;
    }
    if (size == size_) return;
    size_ = size;
    ShapeChanged();
}

bool BoxCollider::Describe(ColliderShape& out) const {
    out.kind = ColliderShape::Kind::Box;
    out.center = Center();
    out.size = size_;
    return true;
}

void BoxCollider::AppendLocalTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const {
    AppendBoxTriangles(Center(), size_, vertices, indices);
}

void BoxCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    Vector3 s = size_;
    v("size", s);
    // Using the setter means a bad visited size leaves the old one, and an unchanged one rebuilds
    // nothing.
    SetSize(s);
}

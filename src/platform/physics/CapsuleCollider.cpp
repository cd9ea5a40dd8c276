/*
 * Keeps a capsule's radius, height and axis, and passes them with the base's centre to the shape
 * description and the triangle builder. Each setter refuses a bad value, ignores an equal one and
 * otherwise stores it and calls ShapeChanged.
 */
#include "platform/physics/CapsuleCollider.h"

#include <cmath>

#include "platform/log/Log.h"
#include "platform/physics/ShapeTriangles.h"

void CapsuleCollider::SetRadius(float radius) {
    if (!std::isfinite(radius) || radius <= 0) {
        Log::Warning("Refused capsule radius " + std::to_string(radius) + " for the " + Who() +
                     ": it must be positive");
        return;
    }
    if (radius == radius_) return;
    radius_ = radius;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
    // Unlike the radius, zero is accepted here; NaN needs the finite test because it would pass
    // the comparison with zero.
    if (!std::isfinite(height) || height < 0) {
        Log::Warning("Refused capsule height " + std::to_string(height) + " for the " + Who() +
                     ": it must be zero or more");
        return;
    }
    if (height == height_) return;
    height_ = height;
    ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
    if (axis < 0 || axis > 2) {
        Log::Warning("Refused capsule direction " + std::to_string(axis) + " for the " + Who() +
                     ": it must be 0 (x), 1 (y) or 2 (z)");
        return;
    }
    if (axis == direction_) return;
    direction_ = axis;
    ShapeChanged();
}

bool CapsuleCollider::Describe(ColliderShape& out) const {
    out.kind = ColliderShape::Kind::Capsule;
    out.center = Center();
    out.radius = radius_;
    out.height = height_;
    out.axis = direction_;
    return true;
}

void CapsuleCollider::AppendLocalTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const {
    AppendCapsuleTriangles(Center(), radius_, height_, direction_, vertices, indices);
}

void CapsuleCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    float r = radius_, h = height_;
    int d = direction_;
    v("radius", r);
    v("height", h);
    v("direction", d);
    // Each value is judged on its own, so a refused radius does not stop a good height or
    // direction from the same visit being taken.
    SetRadius(r);
    SetHeight(h);
    SetDirection(d);
}

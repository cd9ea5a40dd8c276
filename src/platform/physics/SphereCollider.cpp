/*
 * Holds a sphere's radius and hands it, with the centre, to the shape description and the triangle
 * list.
 */
#include "platform/physics/SphereCollider.h"

#include <cmath>

#include "platform/log/Log.h"
#include "platform/physics/ShapeTriangles.h"

void SphereCollider::SetRadius(float radius) {
    if (!std::isfinite(radius) || radius <= 0) {
        Log::Warning("Refused sphere radius " + std::to_string(radius) + " for the " + Who() +
                     ": it must be positive");
        return;
    }
    if (radius == radius_) return;
    radius_ = radius;
    ShapeChanged();
}

bool SphereCollider::Describe(ColliderShape& out) const {
    out.kind = ColliderShape::Kind::Sphere;
    out.center = Center();
    out.radius = radius_;
    return true;
}

void SphereCollider::AppendLocalTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const {
    // Height 0 is below twice any valid radius, so the capsule comes out as a sphere.
    AppendCapsuleTriangles(Center(), radius_, 0.0f, 1, vertices, indices);
}

void SphereCollider::VisitFields(FieldVisitor& v) {
    Collider::VisitFields(v);
    float r = radius_;
    v("radius", r);
    // The setter keeps the old radius when the visitor supplies a bad one.
    SetRadius(r);
}

#pragma once
// A capsule along a local axis (0 x, 1 y, 2 z): `height` end to end,
// hemispherical caps of `radius`. A height below twice the radius gives a sphere.
#include "platform/physics/Collider.h"

class CapsuleCollider final : public Collider {
public:
    float Radius() const { return radius_; }
    void SetRadius(float radius);  // positive and finite
    float Height() const { return height_; }
    void SetHeight(float height);  // zero or more, finite
    int Direction() const { return direction_; }
    void SetDirection(int axis);   // 0, 1 or 2

    bool Describe(ColliderShape& out) const override;
    void VisitFields(FieldVisitor& v) override;

protected:
    void AppendLocalTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

#pragma once
// A sphere; the radius scales with the largest axis of the object's scale.
#include "platform/physics/Collider.h"

class SphereCollider final : public Collider {
public:
    float Radius() const { return radius_; }
    // Positive and finite.
    void SetRadius(float radius);

    bool Describe(ColliderShape& out) const override;
    void VisitFields(FieldVisitor& v) override;

protected:
    void AppendLocalTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const override;

private:
    float radius_ = 0.5f;
};

#pragma once
// A box, `size` across in the object's local axes, centred on `center`.
#include "platform/physics/Collider.h"

class BoxCollider final : public Collider {
public:
    Vector3 Size() const { return size_; }
    // Every component must be positive and finite.
    void SetSize(Vector3 size);

    bool Describe(ColliderShape& out) const override;
    void VisitFields(FieldVisitor& v) override;

protected:
    void AppendLocalTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const override;

private:
    Vector3 size_{1, 1, 1};
};

#pragma once
// Base of the collider shapes. A collider belongs to the nearest body on its
// object or an ancestor (joining that body's compound shape); with no body
// anywhere above it, it is static scenery. A trigger collider reports
// OnTriggerBegin/Stay/End instead of pushing anything. Switching a collider
// on or off, deactivating its object or changing its size reaches queries at
// once and the simulation at the next step; a new layer or scale, a new
// parent or a moved transform take effect at the next step (queries read the
// layer live). A switched-off collider is never found and touches nothing.
//
// Bad sizes are refused with a warning naming the object; the previous value
// stays. A collider whose shape cannot be built (a degenerate mesh) stays out
// of the world.
#include <vector>

#include "platform/math/Math.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/scene/Component.h"

class PhysicsBody;
struct ColliderState;

// What a collider looks like in its object's local space (before scale).
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    Vector3 center;
    Vector3 size{1, 1, 1};   // box
    float radius = 0.5f;     // sphere, capsule
    float height = 2.0f;     // capsule, end to end
    int axis = 1;            // capsule: 0 x, 1 y, 2 z
    const std::vector<Vector3>* vertices = nullptr;  // mesh
    const std::vector<int>* indices = nullptr;       // mesh, three per triangle
    bool convex = false;     // mesh: a convex hull instead of triangles
};

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool IsTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);
    // Offset of the shape in the object's local space.
    Vector3 Center() const { return center_; }
    void SetCenter(Vector3 center);
    // The material can change at any time; contacts use it from the next step.
    const PhysicsMaterial& Material() const { return material_; }
    void SetMaterial(const PhysicsMaterial& material);

    // World-space box around the shape; empty (zero centre and size) while
    // the collider is switched off or its object inactive.
    Bounds WorldBounds() const;
    // The body this collider moves with, or null for static scenery.
    PhysicsBody* AttachedBody() const;

    // The surface as world-space triangles (three indices per triangle,
    // counter-clockwise seen from outside), appended to the arrays; indices
    // are offset by the vertices already present. Curved shapes are
    // approximated. Appends nothing for an unbuildable shape.
    void AppendWorldTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const;

    // The shape description; false when the shape cannot be built.
    virtual bool Describe(ColliderShape& out) const = 0;

    void VisitFields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // The physics module's record of this collider; null while out of the world.
    ColliderState* WorldState() const { return state_; }

protected:
    // Marks the shape for rebuilding at the next step.
    void ShapeChanged();
    // Local-space triangles of the shape (before the object's transform).
    virtual void AppendLocalTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const = 0;
    std::string Who() const;

private:
    friend class PhysicsWorld;
    friend struct WorldImpl;
    bool isTrigger_ = false;
    Vector3 center_;
    PhysicsMaterial material_;
    int shapeVersion_ = 0;
    ColliderState* state_ = nullptr;  // owned by the world while registered
};

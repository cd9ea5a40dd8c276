#pragma once
// Base of the joints: ties the body on this object to `connectedBody` (or to
// the world when empty) at `anchor`, a point in this object's local space.
// The joint is built at the next physics step from the bodies' poses at that
// moment; switching it off or destroying it removes the constraint. The
// bodies of a joint do not collide with each other.
#include "platform/physics/PhysicsBody.h"
#include "platform/scene/Component.h"

struct JointState;

class Joint : public Component {
public:
    Joint();
    ~Joint() override;

    Ref<PhysicsBody> ConnectedBody() const { return connectedBody_; }
    // Null ties the body to the world. Once the connected body is destroyed
    // the joint holds nothing (it does not fall back to the world).
    void SetConnectedBody(PhysicsBody* body);
    bool HasConnectedBody() const { return connected_; }
    Vector3 Anchor() const { return anchor_; }
    void SetAnchor(Vector3 anchor);
    // The joint's main axis in this object's local space (hinge axis, twist axis).
    Vector3 Axis() const { return axis_; }
    void SetAxis(Vector3 axis);  // non-zero, finite
    // True while the constraint is in the simulation.
    bool IsBuilt() const;

    void VisitFields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    void Changed();
    std::string Who() const;

private:
    friend class PhysicsWorld;
    friend struct WorldImpl;
    friend class SpringJoint;  // moves its built target without a rebuild
    Ref<PhysicsBody> connectedBody_;
    bool connected_ = false;  // a body was given (it may since have been destroyed)
    Vector3 anchor_;
    Vector3 axis_{1, 0, 0};
    JointState* state_ = nullptr;
};

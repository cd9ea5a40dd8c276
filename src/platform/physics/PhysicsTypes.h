#pragma once
// Registers the physics components by class name so templates can name them:
// PhysicsBody, BoxCollider, SphereCollider, CapsuleCollider, MeshCollider,
// HingeJoint, ConeTwistJoint.
void RegisterPhysicsTypes();

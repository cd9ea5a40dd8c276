/*
 * Hands the scene's type registry one class and name pair per component, spring joints and
 * settings included. The registration runs when the function is called, not at static
 * initialisation, so a lookup by name needs that call first.
 */
#include "platform/physics/PhysicsTypes.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/SpringJoint.h"
#include "platform/scene/Types.h"

void RegisterPhysicsTypes() {
    Types::RegisterComponent<PhysicsBody>("PhysicsBody");
    Types::RegisterComponent<BoxCollider>("BoxCollider");
    Types::RegisterComponent<SphereCollider>("SphereCollider");
    Types::RegisterComponent<CapsuleCollider>("CapsuleCollider");
    Types::RegisterComponent<MeshCollider>("MeshCollider");
    Types::RegisterComponent<HingeJoint>("HingeJoint");
    Types::RegisterComponent<ConeTwistJoint>("ConeTwistJoint");
    Types::RegisterComponent<SpringJoint>("SpringJoint");
    Types::RegisterComponent<PhysicsSettings>("PhysicsSettings");
}

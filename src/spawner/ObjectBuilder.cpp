#include "ObjectBuilder.h"

#include "BoundsCalculator.h"
#include "ObjectForSpawn.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/scene/ProcessState.h"
#include "platform/scene/Template.h"

void ObjectBuilder::Equip(SceneObject& root) {
    auto* builder = root.GetComponent<ObjectBuilder>();
    if (!builder || !builder->BuildObjectItem) return;
    builder->BuildObjectItem = false;
    auto* bounds = root.GetComponent<BoundsCalculator>();
    if (!bounds) bounds = root.AddComponent<BoundsCalculator>();
    bounds->CalculateBounds();
    // A collider of any shape, on the root or below it, is the author's
    // choice; the fitted box is only for templates that have none at all.
    if (root.GetComponentsInChildren<Collider>(true).empty()) {
        // The box fits the bounds, in the object's own (unscaled) space.
        auto* box = root.AddComponent<BoxCollider>();
        Vector3 scale = root.GetTransform().LossyScale();
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        box->SetSize({div(bounds->boundsSize.x, scale.x), div(bounds->boundsSize.y, scale.y),
                      div(bounds->boundsSize.z, scale.z)});
        box->SetCenter({div(bounds->boundsOffset.x, scale.x), div(bounds->boundsOffset.y, scale.y),
                        div(bounds->boundsOffset.z, scale.z)});
    }
    if (!root.GetComponent<PhysicsBody>()) root.AddComponent<PhysicsBody>();
    auto* spawn = root.GetComponent<ObjectForSpawn>();
    if (!spawn) spawn = root.AddComponent<ObjectForSpawn>();
    spawn->GetAllColliders();
    spawn->GetAllRigidbodies();
    root.RemoveComponentOutsideScene(builder);
}

void ObjectBuilder::InstallLoadStep() {
    ProcessState::InstallOnce("spawner.objectBuilderLoadStep",
                              [] { Template::AddLoadStep([](Template& t) { Equip(t.Root()); }); });
}

#pragma once
// Switches a spawnable copy between preview mode (no physics, no collisions,
// listed components off) and live mode, and draws its outline for the tools.
#include <vector>

#include "platform/scene/Component.h"

class PhysicsBody;
class Collider;
class Outline;

class ObjectForSpawn : public Component {
public:
    // The preview layer: outside every obstacle mask and the tools' aim.
    static constexpr int kPreviewLayer = 5;
    static constexpr int kLiveLayer = 0;

    std::vector<Ref<PhysicsBody>> rigidbody;
    std::vector<Ref<Collider>> collider;
    std::vector<Ref<Component>> componentsToDisable;
    Ref<Outline> outline;

    // true: bodies kinematic, colliders off and on the preview layer, listed
    // components disabled; false: the reverse, colliders on layer 0.
    void SetPreview(bool state);
    void EnableOutline(bool state, Color color);
    // Authoring: list every collider (or body) on the object and its descendants.
    void GetAllColliders();
    void GetAllRigidbodies();
    // Removes every listed collider at once, then each listed body with its joint.
    void DestroyRigidbodyes();

    void VisitFields(FieldVisitor& v) override;
};

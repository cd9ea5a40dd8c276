#pragma once
// A dart of the syringe gun. It is harmless for its first tenth of a second
// (so it cannot strike the player who fires it), then its first collision
// is its only one: the dart stops (kinematic, collider off), applies its
// syringe's effect to what it struck (the health component on the struck
// object or its nearest ancestor; without one, the struck collider), counts
// one hit on a syringe bomb there, sticks to a struck body and is removed
// five seconds later. A dart that never strikes is left to its other parts.
//
// The gun loads it by the message "LoadFromGun" with the firing
// InteractiveWeapon*, whose SyringeGun names the syringe; "FiredBy" with the
// shooter's object names who fired it: an NPC struck by the player's dart
// takes it as an attack and fights back (ai/Retaliation.h).
#include "platform/scene/Component.h"

class Collider;
class MeshRenderer;
class ObjectData;
class PhysicsBody;

class SyringeBullet : public Component {
public:
    static constexpr float kArmDelay = 0.1f;
    static constexpr float kRemoveDelay = 5.0f;

    Ref<PhysicsBody> Rigidbody;
    Ref<::Collider> Collider;
    ObjectData* objectData = nullptr;  // a data asset: it lives for the run
    Ref<MeshRenderer> meshRenderer;
    bool canEffect = false;
    Ref<SceneObject> shooter;  // run-time: who fired the dart

    // Loads the syringe the dart carries; its model takes the materials
    // (shared) of the first mesh renderer of the entry's template.
    void LoadData(ObjectData* data);

    void VisitFields(FieldVisitor& v) override;
    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override;
    void OnCollisionBegin(const Collision& collision) override;

protected:
    void OnStart() override;
};

/*
 * Carries a syringe's effect from the gun to whatever the dart hits. Messages hand it the syringe
 * and the shooter, a delayed message arms it, and the first collision after that spends it. The
 * effect is looked up through objectData at impact, so loading has to come before the hit.
 */
#include "SyringeBullet.h"

#include "SyringeBase.h"
#include "SyringeGun.h"
#include "ai/Retaliation.h"
#include "ai/StateController.h"
#include "health/HealthManager.h"
#include "health/SyringeBomb.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Template.h"
#include "player/InteractiveWeapon.h"
#include "spawner/ObjectData.h"

void SyringeBullet::VisitFields(FieldVisitor& v) {
    v("Rigidbody", Rigidbody);
    v("Collider", Collider);
    v("meshRenderer", meshRenderer);
}

// objectData is replaced even by null, while the model keeps its present materials when the entry
// offers no look.
void SyringeBullet::LoadData(ObjectData* data) {
    objectData = data;
    const Template* t = data ? data->Prefab.Get() : nullptr;
    MeshRenderer* look = t ? t->Root().GetComponentInChildren<MeshRenderer>(true) : nullptr;
    if (MeshRenderer* model = meshRenderer.Get(); model && look) model->SetSharedMaterials(look->SharedMaterials());
}

// The delayed call comes back by name through ReceiveMessage, so this string must match the one
// tested there.
void SyringeBullet::OnStart() { Invoke("effectCooldown", kArmDelay); }

bool SyringeBullet::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    if (name == "effectCooldown") {
        canEffect = true;
        return true;
    }
    if (name == "LoadFromGun") {
        // As yields a pointer to the stored pointer, so both levels are checked before use.
        InteractiveWeapon* const* weapon = arg.As<InteractiveWeapon*>();
        SyringeGun* gun = weapon && *weapon ? (*weapon)->GetComponent<SyringeGun>() : nullptr;
        if (gun) LoadData(gun->syringeData);
        return true;
    }
    if (name == "FiredBy") {
        if (SceneObject* const* who = arg.As<SceneObject*>()) shooter = *who;
        return true;
    }
    return Component::ReceiveMessage(name, arg);
}

void SyringeBullet::OnCollisionBegin(const Collision& collision) {
    // A contact that begins before arming is dropped, not saved for later.
    if (!canEffect) return;
    canEffect = false;
    if (PhysicsBody* body = Rigidbody.Get()) {
        body->SetVelocity(Vector3::zero());
        body->SetKinematic(true);
    }
    // The member named Collider hides the class inside this scope, hence the leading colons.
    if (::Collider* own = Collider.Get()) own->SetEnabled(false);

    SceneObject& struck = collision.object;
    if (SyringeBase* effect = SyringeBase::Of(objectData)) {
        if (HealthManager* hm = HealthManager::FindOn(&struck)) effect->UseTo(hm);
        else effect->UseTo(collision.collider);
    }
    if (SyringeBomb* bomb = struck.GetComponentInParent<SyringeBomb>()) bomb->AddSyringeUse();
    if (auto* npc = struck.GetComponentInParent<EnemyAI::StateController>()) EnemyAI::RetaliateAgainst(*npc, shooter.Get());
    // Stuck in a body, the dart rides along with it.
    if (collision.body) GetTransform().SetParent(&struck.GetTransform(), true);
    Destroy(&Owner(), kRemoveDelay);
}

// The spawner's syringe operations: injecting a syringe into the player and
// handing over a syringe gun loaded with one.
#include "ObjectSpawner.h"

#include "health/HealthManager.h"
#include "platform/anim/AnimationController.h"
#include "platform/math/Vector2.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/scene/Template.h"
#include "player/InteractiveWeapon.h"
#include "player/ShootBehaviour.h"
#include "services/SoundManager.h"
#include "syringes/SyringeBase.h"
#include "syringes/SyringeGun.h"

namespace {
// The empty syringe lies on the ground this long.
constexpr float kDroppedSyringeSeconds = 2.0f;

// The overlay's fade takes (alpha, seconds) by name: the overlay belongs to
// a library above this one.
void Fade(const Ref<Component>& overlay, float alpha, float seconds) {
    if (Component* c = overlay.Get()) c->ReceiveMessage("StartAlphaAnim", MessageArg(Vector2{alpha, seconds}));
}
}  // namespace

void ObjectSpawner::UseSyringe(ObjectData* data) {
    // A second choice while one runs is dropped; the menu slot has already
    // taken its use, as it does for every choice.
    if (injectCor) return;
    currentSyringe = data;
    injectCor = StartRoutine(UsingSyringe());
    // The flash runs on its own clock: a new injection flashes only once the
    // last flash is over.
    if (!SyringeCoroutine) SyringeCoroutine = StartRoutine(SyringeAnimator());
}

Routine ObjectSpawner::UsingSyringe() {
    co_await Seconds(0.5f);
    AnimationController* anim = dynamic_cast<AnimationController*>(animator.Get());
    if (!anim && playerShoot) anim = playerShoot->GetComponentInChildren<AnimationController>();
    if (anim) anim->SetTrigger("Injection");
    if (SceneObject* hand = syringeObject.Get()) hand->SetActive(true);
    co_await Seconds(1.0f);
    SceneObject* hand = syringeObject.Get();
    if (hand) hand->SetActive(false);
    HealthManager* player = playerShoot ? playerShoot->GetComponent<HealthManager>() : nullptr;
    if (SyringeBase* effect = SyringeBase::Of(currentSyringe); effect && player) effect->UseTo(player);
    if (hand) {
        const Transform& t = hand->GetTransform();
        if (SceneObject* empty = Instantiate(hand, t.Position(), t.Rotation())) {
            empty->GetTransform().SetLocalScale(t.LossyScale());
            if (!empty->GetComponent<PhysicsBody>()) empty->AddComponent<PhysicsBody>();
            if (::Collider* c = empty->GetComponent<::Collider>()) c->SetEnabled(true);
            empty->SetActive(true);
            Destroy(empty, kDroppedSyringeSeconds);
        }
    }
    injectCor = {};
}

Routine ObjectSpawner::SyringeAnimator() {
    co_await Seconds(0.31f);
    if (SoundManager::Instance) SoundManager::Instance->PlaySound(SoundManager::SoundType::syringe);
    Fade(fadeUI, 1, 0.5f);
    co_await Seconds(0.51f);
    Fade(fadeUI, 0, 0.25f);
    SyringeCoroutine = {};
}

void ObjectSpawner::SelectSyringeAsGun(ObjectData* data) {
    if (data && syringeGunTemplate) {
        Vector3 at = playerShoot ? playerShoot->GetTransform().Position() : Vector3{};
        SceneObject* gun = Instantiate(syringeGunTemplate.Get(), at, Quaternion::identity());
        InteractiveWeapon* weapon = gun ? gun->GetComponent<InteractiveWeapon>() : nullptr;
        // A count-limited syringe moves all its uses into the magazine (the
        // menu slot then clears the record); the others keep the gun's own load.
        if (weapon && data->countToBuy > 0) {
            const int c = currentSave.GetPurchaseByName(data->Name).count;
            weapon->mag = c;
            weapon->totalBullets = 0;
            weapon->fullMag = c;
            weapon->maxBullets = c;
        }
        if (weapon) weapon->PickUp(true);
        if (SyringeGun* loaded = gun ? gun->GetComponent<SyringeGun>() : nullptr) loaded->SetSyringe(data);
    }
    SetObjectSpawnerGroupState(false);
}

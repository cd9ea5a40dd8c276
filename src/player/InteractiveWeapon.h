#pragma once
// A weapon: lying in the world it has a dynamic body, its box collider and a
// pick-up zone (a trigger sphere of radius 1 around the box's centre); the
// player standing in the zone may take it with the pick-up control or the
// prompt's button. In the player's hands it is kinematic, its box is off, it
// has no zone and it hangs from the right-hand bone; its object is active
// only while its slot is the active one.
//
// Ammunition lives here: `mag` in the magazine, `totalBullets` spare. A
// reload moves the bullets at once, when it starts; `fullMag` and
// `maxBullets` are what the weapon was authored with.
//
// Error tier: content. A weapon without a slot type is corrected to a short
// weapon with a warning; a missing "muzzle" child or a missing "ScreenHUD"
// is logged and the weapon still works as far as it can.
#include <string>

#include "platform/math/Math.h"
#include "platform/scene/Asset.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

class AudioClip;
class Texture;
class Template;
class SceneObject;
class ShootBehaviour;
class SphereCollider;
class BoxCollider;
class PhysicsBody;
class PickUpPrompt;
class WeaponUIManager;

class InteractiveWeapon : public Component {
public:
    enum class WeaponType { NONE = 0, SHORT = 1, LONG = 2 };
    enum class WeaponMode { SEMI = 0, BURST = 1, AUTO = 2, ROCKET = 3, SYRINGE = 4 };

    // Settings.
    std::string label = "Weapon";
    AssetRef<AudioClip> shotSound;
    AssetRef<AudioClip> reloadSound;
    AssetRef<AudioClip> pickSound;
    AssetRef<AudioClip> dropSound;
    AssetRef<AudioClip> noBulletSound;  // optional
    AssetRef<Texture> sprite;           // the HUD's picture
    Vector3 rightHandPosition;
    Vector3 relativeRotation;           // Euler degrees, in the right-hand bone
    float bulletDamage = 10;
    WeaponType type = WeaponType::NONE;  // stored in content as "weaponType" ("type" names the component)
    WeaponMode mode = WeaponMode::SEMI;
    int burstSize = 3;
    int mag = 0;
    int totalBullets = 0;
    int fullMag = 0;
    int maxBullets = 0;
    AssetRef<Template> bulletObject;    // projectile of ROCKET and SYRINGE modes

    // State.
    Ref<SceneObject> player;
    Ref<SceneObject> gameController;
    Ref<SceneObject> generalUI;
    Ref<PickUpPrompt> pickUpHUD;
    Ref<ShootBehaviour> playerInventory;
    Ref<SphereCollider> interactiveRadius;  // only while the weapon lies in the world
    Ref<BoxCollider> col;
    Ref<PhysicsBody> rbody;
    Ref<WeaponUIManager> weaponHud;
    bool pickable = false;

    int GetMagazineBullets() const { return mag; }
    int GetFullMag() const { return fullMag; }
    ShootBehaviour* GetPlayerInventory() const;

    // Takes the weapon into the player's inventory; does nothing unless the
    // player stands in the zone or `ignorePickapable` is set (the spawner's
    // hand-over).
    void PickUp(bool ignorePickapable = false);
    // Becoming (true) or leaving (false) the active weapon; true plays the pick sound.
    void Toggle(bool active);
    // Back into the world: one unit up, falling, with a new pick-up zone, at
    // the size it had when it was picked up (in a grown or shrunk hand it
    // took the hand's size).
    void Drop();

    // One bullet out of the magazine; false on an empty one (which clicks
    // only for the first shot of a pull, when the weapon has the sound).
    bool Shoot(bool firstShot = true);
    // Fills the magazine from the spare bullets; false (and no change) with
    // a full magazine or no spare bullets.
    bool StartReload();
    void EndReload() {}
    void ResetBullets();

    // The "muzzle" child, or null.
    Transform* Muzzle() const;

    void VisitFields(FieldVisitor& v) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerEnd(Collider& other) override;
    void OnCollisionBegin(const Collision& collision) override;

    static const char* ModeName(WeaponMode m);
    static const char* TypeName(WeaponType t);

protected:
    void OnCreate() override;
    void Tick() override;

private:
    void AddPickUpZone();
    void ShowPrompt(bool shown);
    Vector3 ownScale_ = Vector3::one();  // its world size when it was picked up
};

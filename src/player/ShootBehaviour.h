#pragma once
// The player's weapon behaviour: the inventory (three slots: 0 empty hands,
// 1 a short weapon, 2 a long weapon), the fire control, reloads, the shot
// effects and the upper-body pose that points the gun along the aim.
//
// Inventory: AddWeapon puts a weapon into the slot of its type (dropping the
// one there) and makes it active; ChangeWeapon is the only way the active
// slot changes; an empty target slot moves on to the next filled one, or to
// empty hands. The crosshair follows the slot: `aimCrosshair` with a weapon,
// the aim behaviour's own with empty hands.
//
// Firing: holding the fire control (SetShooting, or the "Fire" button) also
// aims; a pull's first shot waits for the aim to be up. A shot timer
// (`shotDecay`, 0.5 right after a shot, falling at `shotRateFactor` per
// second) paces the rest: below 0.4 the flash goes and follow-up shots may
// fire (AUTO and ROCKET while held, BURST and SYRINGE until the burst is
// full); at 0.2 it stops, except that SEMI, BURST and SYRINGE weapons run one
// more cycle before a new pull is accepted. Every shot needs the aim up, no
// wall right in front of the chest and no reload running.
//
// Hit-scan shots go from the camera up to 500 units: the struck object gets
// the upward "HitCallback" message with the player as its origin, scenery
// gets sparks and a bullet hole (a pool of `maxBulletHoles`, reused oldest
// first), and the game controller hears "RootAlertNearby". ROCKET and
// SYRINGE weapons push a projectile out of the camera's line with a force
// of 1000, and tell it "FiredBy" with the player's object.
#include <map>
#include <string>
#include <vector>

#include "GenericBehaviour.h"
#include "InteractiveWeapon.h"
#include "platform/math/LayerMask.h"
#include "platform/math/Math.h"
#include "platform/scene/Asset.h"

class AimBehaviour;
class AnimationController;
class Texture;
class Template;
class Transform;
struct RaycastHit;

class ShootBehaviour : public GenericBehaviour {
public:
    using WeaponType = InteractiveWeapon::WeaponType;
    using WeaponMode = InteractiveWeapon::WeaponMode;

    // Settings.
    std::string pickButton = "Interact";
    std::string changeButton = "Change";
    std::string dropButton = "Drop";
    std::string fireButton = "Fire";   // the keyboard-and-mouse fire control
    std::string aimButton = "Aim";     // aims without firing
    std::string reloadKey = "r";      // asks for a reload, like tapping the active slot
    AssetRef<Texture> aimCrosshair;
    AssetRef<Texture> shootCrosshair;
    Ref<SceneObject> muzzleFlash;      // shared flash, moved onto the active muzzle per shot
    AssetRef<Template> muzzleFlashTemplate;  // makes the flash at the start when none is set
    AssetRef<Template> shot;           // tracer
    AssetRef<Template> sparks;
    AssetRef<Template> bulletHoleParticle;
    int maxBulletHoles = 50;
    float shotErrorRate = 0.01f;
    float shotRateFactor = 1.0f;
    float armsRotation = 8;
    LayerMask shotMask = DefaultShotMask();
    LayerMask organicMask;
    Vector3 LeftArmShortAim;
    Vector3 LeftArmLongGuard;
    // A reload still running after this many seconds ends by itself (the
    // reload animation normally ends it sooner).
    float reloadTimeout = 2.5f;

    // State.
    int activeWeapon = 0;
    int weaponTypeInt = 0, changeWeaponTrigger = 0, shootingTrigger = 0;
    std::vector<Ref<InteractiveWeapon>> weapons;  // three entries by slot once started; entry 0 stays empty
    int aimBool = 0, blockedAimBool = 0, reloadBool = 0;
    bool isAiming = false;
    bool isAimBlocked = false;
    Ref<SceneObject> gunMuzzle;   // the active weapon's "muzzle"
    float distToHand = 0;
    Vector3 castRelativeOrigin;
    std::map<WeaponType, int> slotMap;
    Ref<SceneObject> hips, spine, chest, rightHand, leftArm;  // bones of the rig
    Vector3 initialRootRotation, initialHipsRotation, initialSpineRotation, initialChestRotation;
    float shotDecay = 0;
    float originalShotDecay = 0.5f;
    std::vector<Ref<SceneObject>> bulletHoles;
    int bulletHoleSlot = 0;
    int burstShotCount = 0;
    Ref<AimBehaviour> aimBehaviour;  // none: the one on this object
    AssetRef<Texture> originalCrosshair;
    bool isShooting = false;
    bool isChangingWeapon = false;
    bool isShotAlive = false;
    bool isShootingTouch = false;
    bool waitShot = false;
    bool reloadTouch = false;

    // What the last shot did, for the scenario runner and tests.
    int shotsFired = 0;
    Vector3 lastShotOrigin, lastShotDirection;

    // Set by the game so each slot change re-enables the spawner (which lives
    // in a library above this one); null leaves it alone.
    static inline bool* spawnerEnabled = nullptr;

    static LayerMask DefaultShotMask();

    // Inventory.
    int GetActiveWeapon() const { return activeWeapon; }
    const std::vector<Ref<InteractiveWeapon>>& Weapons() const { return weapons; }
    // The weapon in the active slot, or null with empty hands.
    InteractiveWeapon* GetCurrentWeapon() const { return WeaponIn(activeWeapon); }
    InteractiveWeapon* WeaponIn(int slot) const;
    void AddWeapon(InteractiveWeapon* newWeapon);
    void ChangeWeapon(int oldWeapon, int newWeapon);
    // The HUD's slot tap: the active slot asks for a reload, another switches.
    void SelectWeapon(int id);
    void SelectNullWeapon();
    // The drop control: ends a reload, switches to empty hands and drops the weapon.
    void DropActiveWeapon();

    // Firing.
    void SetShooting(bool st);
    void EndReloadWeapon();
    void ShootWeapon(int weapon, bool firstShot = true);
    void DrawShoot(Vector3 destination, Vector3 targetNormal, bool placeSparks, bool placeBulletHole);
    void ShotDecay();
    bool CheckForBlockedAim();
    // Whether a reload is running (the animation bool "Reload").
    bool IsReloading() const;

    void OnPosePass(int layer) override;
    void VisitFields(FieldVisitor& v) override;
    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override;

    // Whether a shot at `struck` counts as a hit on something alive.
    static bool IsOrganic(SceneObject& struck);

protected:
    void OnCreate() override;
    void OnStart() override;
    void Tick() override;
    void LateTick() override;

private:
    AnimationController* Anim() const;
    Transform* CameraTransform() const;
    void InventoryControls();
    void ReadDesktopControls();
    void RestartShotTimer();
    void SetReloading(bool on);
    bool reloading_ = false;
    bool aimHeld_ = false;      // the aim-only button is held
    bool fireHeld_ = false;     // the fire button is held (mouse, gamepad, touch FIRE)
    bool lowerAimAfterShot_ = false;
};

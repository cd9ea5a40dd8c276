/*
 * Carries one weapon between lying in the world and being held, and keeps its bullet counts. While
 * the player stays in the pick-up zone, pickable is set and the prompt is shown; PickUp then stops
 * the physics, hands the weapon to the inventory and removes the zone, and Drop reverses this.
 * Shoot takes from mag, and StartReload refills it from totalBullets. OnCreate finds the player,
 * HUD and colliders that the other methods use, and since each of these may be missing, they are
 * tested before use.
 */
#include "InteractiveWeapon.h"

#include "WheelUse.h"

#include "PickUpPrompt.h"
#include "ShootBehaviour.h"
#include "WeaponUIManager.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/math/LayerMask.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Texture.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Template.h"

namespace {
// These strings are both what VisitFields matches in content and what TypeName returns, so
// renaming one affects stored weapons as well as callers.
constexpr EnumName<InteractiveWeapon::WeaponType> kTypes[] = {
    {"NONE", InteractiveWeapon::WeaponType::NONE},
    {"SHORT", InteractiveWeapon::WeaponType::SHORT},
    {"LONG", InteractiveWeapon::WeaponType::LONG}};
constexpr EnumName<InteractiveWeapon::WeaponMode> kModes[] = {
    {"SEMI", InteractiveWeapon::WeaponMode::SEMI},
    {"BURST", InteractiveWeapon::WeaponMode::BURST},
    {"AUTO", InteractiveWeapon::WeaponMode::AUTO},
    {"ROCKET", InteractiveWeapon::WeaponMode::ROCKET},
    {"SYRINGE", InteractiveWeapon::WeaponMode::SYRINGE}};

// How near the player a falling weapon has to be for its landing to be heard.
constexpr float kDropSoundRange = 5.0f;
}  // namespace

// A value that is not in the table gives an empty string, so the result can be used without a null
// test.
const char* InteractiveWeapon::ModeName(WeaponMode m) {
    for (const auto& e : kModes)
        if (e.value == m) return e.name;
    return "";
}

const char* InteractiveWeapon::TypeName(WeaponType t) {
    for (const auto& e : kTypes)
        if (e.value == t) return e.name;
    return "";
}

void InteractiveWeapon::VisitFields(FieldVisitor& v) {
    v("label", label);
    v("shotSound", shotSound);
    v("reloadSound", reloadSound);
    v("pickSound", pickSound);
    v("dropSound", dropSound);
    v("noBulletSound", noBulletSound);
    v("sprite", sprite);
    v("rightHandPosition", rightHandPosition);
    v("relativeRotation", relativeRotation);
    v("bulletDamage", bulletDamage, AtLeast(0));
    // "type" names the component in content, so the slot type is stored as "weaponType".
    v("weaponType", type, kTypes);
    v("mode", mode, kModes);
    v("burstSize", burstSize, AtLeast(0));
    v("mag", mag, AtLeast(0));
    v("totalBullets", totalBullets, AtLeast(0));
    v("fullMag", fullMag, AtLeast(0));
    v("maxBullets", maxBullets, AtLeast(0));
    v("bulletObject", bulletObject);
    v("col", col);
    v("rbody", rbody);
}

ShootBehaviour* InteractiveWeapon::GetPlayerInventory() const { return playerInventory.Get(); }

// Looked up by name on each call and not kept, so a caller has to test the result every time.
Transform* InteractiveWeapon::Muzzle() const { return GetTransform().Find("muzzle"); }

void InteractiveWeapon::OnCreate() {
    SceneObject& self = Owner();
    // The label becomes the object's name, which ShowPrompt puts after "Pick ".
    self.name = label;
    const int ignoreRaycast = 2;
    self.SetLayer(ignoreRaycast);
    // The loop reaches direct children only; it does not visit anything nested deeper.
    for (int i = 0; i < self.ChildCount(); ++i) self.Child(i)->SetLayer(ignoreRaycast);

    Engine& engine = Engine::Get();
    player = engine.FindWithTag("Player");
    // Stays empty when the weapon is created before the player. PickUp looks again in that case;
    // until then Tick and OnTriggerStay do nothing.
    if (SceneObject* p = player.Get()) playerInventory = p->GetComponent<ShootBehaviour>();
    gameController = engine.FindWithTag("GameController");
    if (SceneObject* gc = gameController.Get()) generalUI = gc->FindChild("GeneralUI");

    SceneObject* screenHud = engine.Find("ScreenHUD");
    if (!screenHud) Log::Error("No ScreenHUD canvas found. Create ScreenHUD inside the GameController");
    else weaponHud = screenHud->GetComponent<WeaponUIManager>();

    if (SceneObject* ui = generalUI.Get())
        if (SceneObject* prompt = ui->FindChild("PickUPHUD")) pickUpHUD = prompt->GetComponent<PickUpPrompt>();

    // A collider or body already set is kept; the lookup only fills in an empty reference.
    if (!col) col = GetComponent<BoxCollider>();
    if (!rbody) rbody = GetComponent<PhysicsBody>();
    // Has to follow the lookup of col, because the zone takes its centre from the box.
    AddPickUpZone();

    if (type == WeaponType::NONE) {
        Log::Warning("Set correct weapon slot ( 1 - small/ 2- big)");
        type = WeaponType::SHORT;
    }
    if (!Muzzle())
        Log::Error(self.name +
                   " muzzle is not present. Create a game object named 'muzzle' as a child of this game object");
    // Whatever the weapon holds at creation becomes its limits, replacing earlier values of these
    // two fields. With mag 12 and totalBullets 60, a reload fills up to 12 and ResetBullets goes
    // back to 12 and 60.
    fullMag = mag;
    maxBullets = totalBullets;
    if (PickUpPrompt* prompt = pickUpHUD.Get()) prompt->ShowButton(false, "");
}

void InteractiveWeapon::AddPickUpZone() {
    // One zone at a time: creation and Drop both come here, and a zone that still exists is kept.
    if (interactiveRadius) return;
    auto* zone = Owner().AddComponent<SphereCollider>();
    if (!zone) return;
    zone->SetTrigger(true);
    zone->SetRadius(1.0f);
    if (BoxCollider* box = col.Get()) zone->SetCenter(box->Center());
    interactiveRadius = zone;
}

// Showing and hiding both pass this weapon to the prompt, so the prompt can tell which weapon the
// call is about.
void InteractiveWeapon::ShowPrompt(bool shown) {
    PickUpPrompt* prompt = pickUpHUD.Get();
    if (!prompt) return;
    prompt->ShowButton(shown, "Pick " + Owner().name);
    if (shown) prompt->ShowItem(this);
    else prompt->HideItem(this);
}

// Whether `other` belongs to the player object itself.
static bool IsPlayerCollider(const Collider& other, const SceneObject* player) {
    return player && &other.Owner() == player;
}

// Doing this on stay and not on entry means that a player already standing in the zone gets the
// prompt as soon as the inventory is enabled. The zone test keeps a weapon that has been picked up
// from becoming pickable again.
void InteractiveWeapon::OnTriggerStay(Collider& other) {
    if (!interactiveRadius || !IsPlayerCollider(other, player.Get())) return;
    ShootBehaviour* inventory = playerInventory.Get();
    if (!inventory || !inventory->IsActiveAndEnabled()) return;
    pickable = true;
    ShowPrompt(true);
}

void InteractiveWeapon::OnTriggerEnd(Collider& other) {
    if (!IsPlayerCollider(other, player.Get())) return;
    pickable = false;
    ShowPrompt(false);
}

void InteractiveWeapon::OnCollisionBegin(const Collision& collision) {
    SceneObject* p = player.Get();
    if (!p || &collision.object == p) return;
    if (Vector3::Distance(GetTransform().Position(), p->GetTransform().Position()) > kDropSoundRange) return;
    Audio::PlayClipAtPoint(dropSound, GetTransform().Position(), 0.5f);
}

void InteractiveWeapon::Tick() {
    ShootBehaviour* inventory = playerInventory.Get();
    // While game time stands still (the pause menu) no game key acts.
    if (inventory && !WheelRoute::GameStopped() && Input::GetButtonDown(inventory->pickButton)) PickUp(false);
}

void InteractiveWeapon::PickUp(bool ignorePickapable) {
    if (!pickable && !ignorePickapable) return;
    ShootBehaviour* inventory = playerInventory.Get();
    if (!inventory) {
        // A weapon made before the player (or without one) looks again.
        if (SceneObject* p = Engine::Get().FindWithTag("Player")) {
            player = p;
            playerInventory = inventory = p->GetComponent<ShootBehaviour>();
        }
        if (!inventory) return;
    }
    // Read before AddWeapon hands the weapon over, because a grown or shrunk hand changes the
    // world scale, and Drop needs the size from before.
    ownScale_ = GetTransform().LossyScale();
    if (PhysicsBody* body = rbody.Get()) body->SetKinematic(true);
    if (BoxCollider* box = col.Get()) box->SetEnabled(false);
    inventory->AddWeapon(this);
    if (SphereCollider* zone = interactiveRadius.Get()) {
        zone->SetEnabled(false);
        Destroy(zone);
    }
    // An empty reference marks the weapon as held: OnTriggerStay ignores it, and AddPickUpZone is
    // free to build a new zone at the next drop.
    interactiveRadius = nullptr;
    Toggle(true);
    // Cleared here because the zone is gone, so the flag must not wait for the player to walk out
    // of it.
    pickable = false;
    ShowPrompt(false);
}

void InteractiveWeapon::Toggle(bool active) {
    if (active) Audio::PlayClipAtPoint(pickSound, GetTransform().Position(), 0.5f);
}

void InteractiveWeapon::Drop() {
    SceneObject& self = Owner();
    // A weapon whose slot is not the active one is inactive, so it is woken before it goes back
    // into the world.
    self.SetActive(true);
    Transform& t = GetTransform();
    t.SetPosition(t.Position() + Vector3::up());
    // It falls from rest: the speed its body followed the hand with (fast in
    // a grown character's swing) would throw it through the ground.
    if (PhysicsBody* body = rbody.Get()) {
        body->SetKinematic(false);
        body->SetVelocity(Vector3::zero());
        body->SetAngularVelocity(Vector3::zero());
    }
    // The parent goes first: without one the local scale is the world scale, so ownScale_ gives
    // the right size only after this line.
    t.SetParent(nullptr);
    t.SetLocalScale(ownScale_);
    AddPickUpZone();
    if (BoxCollider* box = col.Get()) box->SetEnabled(true);
}

bool InteractiveWeapon::Shoot(bool firstShot) {
    if (mag >= 1) {
        --mag;
        return true;
    }
    if (firstShot && noBulletSound) {
        const Transform* m = Muzzle();
        Audio::PlayClipAtPoint(noBulletSound, m ? m->Position() : GetTransform().Position(), 5.0f);
    }
    return false;
}

bool InteractiveWeapon::StartReload() {
    // Also keeps need above zero for any magazine that is not overfilled.
    if (mag == fullMag || totalBullets == 0) return false;
    const int need = fullMag - mag;
    // Bullets are moved, not made, so the sum of both counts stays the same. With fullMag 12, mag
    // 5 and 20 spare, need is 7 and 13 stay spare; with 4 spare, mag ends at 9 and nothing is
    // left.
    if (totalBullets >= need) {
        mag = fullMag;
        totalBullets -= need;
    } else {
        mag += totalBullets;
        totalBullets = 0;
    }
    return true;
}

// Sets both counts outright, whatever was left in them.
void InteractiveWeapon::ResetBullets() {
    mag = fullMag;
    totalBullets = maxBullets;
}

/*
 * Turns the player's buttons into shots, reloads and weapon changes. Tick reads the controls into
 * request flags, fires a waiting pull once the aim is up, then deals with one of trigger, reload
 * or inventory, and last runs the shot timer. ShootWeapon restarts that timer; ShotDecay uses it
 * to end the flash and to fire follow-up shots. The pose pass and LateTick bend the animated body
 * to the weapon in hand. The inventory methods share the slots, the active index and the muzzle
 * that the shot effects are attached to.
 */
#include "ShootBehaviour.h"

#include "WheelUse.h"

#include <cmath>

#include "AimBehaviour.h"
#include "BasicBehaviour.h"
#include "player/camera/ThirdPersonOrbitCam.h"
#include "health/HealthManager.h"
#include "platform/anim/AnimationController.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Texture.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Random.h"
#include "platform/scene/Template.h"
#include "platform/scene/Time.h"

namespace {
// Both helpers pass null through, so a body that lacks a bone leaves that field empty, and the
// code that uses the bone tests for it.
Transform* TransformOf(const Ref<SceneObject>& o) { return o ? &o->GetTransform() : nullptr; }
SceneObject* ObjectOf(Transform* t) { return t ? &t->Owner() : nullptr; }

// Length of a hit-scan shot, and where a miss is drawn to.
constexpr float kShotRange = 500.0f;
// A projectile appears this far along the aim, clear of the player.
constexpr float kProjectileStart = 2.0f;
// Scenery nearer than kProjectileStart: the projectile starts this far short of it.
constexpr float kProjectileClearance = 0.3f;
// The push a projectile gets for one physics step.
constexpr float kProjectileForce = 1000.0f;
// Below this the flash goes and follow-up shots may fire; at the lower one the timer stops.
constexpr float kFollowUpDecay = 0.4f;
constexpr float kStopDecay = 0.2f;

bool IsHitScan(InteractiveWeapon::WeaponMode m) {
    using M = InteractiveWeapon::WeaponMode;
    return m == M::SEMI || m == M::BURST || m == M::AUTO;
}

// Sets every float field named `name` on the object's components (a tracer's
// length, which the effect template in the layer above reads at its start).
class FloatFieldSetter final : public FieldVisitor {
public:
    FloatFieldSetter(std::string_view name, float value) : name_(name), value_(value) {}
    void Visit(std::string_view n, float& v) override {
        if (n == name_) v = value_;
    }

private:
    std::string_view name_;
    float value_;
};
}  // namespace

// The inverted bits leave out layers 2, 9, 10 and 11; a ray with this mask can meet every other
// layer.
LayerMask ShootBehaviour::DefaultShotMask() { return ~LayerMask((1u << 2) | (1u << 9) | (1u << 10) | (1u << 11)); }

void ShootBehaviour::VisitFields(FieldVisitor& v) {
    v("pickButton", pickButton);
    v("changeButton", changeButton);
    v("dropButton", dropButton);
    v("fireButton", fireButton);
    v("aimButton", aimButton);
    v("reloadKey", reloadKey);
    v("aimCrosshair", aimCrosshair);
    v("shootCrosshair", shootCrosshair);
    v("muzzleFlash", muzzleFlash);
    v("muzzleFlashTemplate", muzzleFlashTemplate);
    v("shot", shot);
    v("sparks", sparks);
    v("bulletHoleParticle", bulletHoleParticle);
    // DrawShoot takes its slot number modulo this value, so it must not be 0.
    v("maxBulletHoles", maxBulletHoles, AtLeast(1));
    v("shotErrorRate", shotErrorRate, AtLeast(0));
    v("shotRateFactor", shotRateFactor, AtLeast(0));
    v("armsRotation", armsRotation);
    v("shotMask", shotMask);
    v("organicMask", organicMask);
    v("LeftArmShortAim", LeftArmShortAim);
    v("LeftArmLongGuard", LeftArmLongGuard);
    v("reloadTimeout", reloadTimeout, AtLeast(0));
    v("activeWeapon", activeWeapon, Between(0, 2));
    v("aimBehaviour", aimBehaviour);
}

void ShootBehaviour::OnCreate() {
    GenericBehaviour::OnCreate();
    if (!aimBehaviour) aimBehaviour = GetComponent<AimBehaviour>();
    // The slots exist from the start, so a weapon handed over before the
    // first frame finds them.
    weapons.assign(3, Ref<InteractiveWeapon>());
}

void ShootBehaviour::OnStart() {
    weaponTypeInt = AnimationController::ParameterId("Weapon");
    aimBool = AnimationController::ParameterId("Aim");
    blockedAimBool = AnimationController::ParameterId("BlockedAim");
    changeWeaponTrigger = AnimationController::ParameterId("ChangeWeapon");
    shootingTrigger = AnimationController::ParameterId("Shooting");
    reloadBool = AnimationController::ParameterId("Reload");

    // Only a wrong size empties the slots here; weapons added between OnCreate and this call stay
    // in place.
    if (weapons.size() != 3) weapons.assign(3, Ref<InteractiveWeapon>());
    if (!aimBehaviour) aimBehaviour = GetComponent<AimBehaviour>();
    bulletHoles.clear();

    // One flash object serves every weapon: DrawShoot hangs it on the current muzzle and ShotDecay
    // switches it off again.
    if (!muzzleFlash && muzzleFlashTemplate) muzzleFlash = Instantiate(muzzleFlashTemplate.Get());
    if (SceneObject* flash = muzzleFlash.Get()) flash->SetActive(false);

    slotMap = {{WeaponType::SHORT, 1}, {WeaponType::LONG, 2}};

    AnimationController* anim = Anim();
    Transform* neck = nullptr;
    if (anim) {
        neck = anim->GetBoneTransform(HumanBone::Neck);
        // The head's parent stands in for a missing neck bone, because the neck's place gives the
        // blocked-aim sweep its origin and its length.
        if (!neck)
            if (Transform* head = anim->GetBoneTransform(HumanBone::Head)) neck = head->Parent();
        hips = ObjectOf(anim->GetBoneTransform(HumanBone::Hips));
        spine = ObjectOf(anim->GetBoneTransform(HumanBone::Spine));
        chest = ObjectOf(anim->GetBoneTransform(HumanBone::Chest));
        rightHand = ObjectOf(anim->GetBoneTransform(HumanBone::RightHand));
        leftArm = ObjectOf(anim->GetBoneTransform(HumanBone::LeftUpperArm));
    }
    Transform* root = hips ? TransformOf(hips)->Parent() : nullptr;
    // Some rigs have a bone between hips and spine. `hips` then takes the spine's real parent, and
    // the hip bone becomes the root. The pose pass finds the spine's local rotation by undoing the
    // rotation of `hips`, which is right only for the direct parent.
    if (spine && hips && TransformOf(spine)->Parent() != TransformOf(hips)) {
        root = TransformOf(hips);
        hips = ObjectOf(TransformOf(spine)->Parent());
    }
    // When the root is the player itself its rotation counts as zero: the pose pass already puts
    // the player's current yaw in front, and the turn would otherwise be applied twice.
    initialRootRotation = (!root || root == &GetTransform()) ? Vector3::zero() : root->LocalEulerAngles();
    if (hips) initialHipsRotation = TransformOf(hips)->LocalEulerAngles();
    if (spine) initialSpineRotation = TransformOf(spine)->LocalEulerAngles();
    if (chest) initialChestRotation = TransformOf(chest)->LocalEulerAngles();

    if (AimBehaviour* aim = aimBehaviour.Get()) originalCrosshair = aim->crosshair;
    shotDecay = originalShotDecay;

    const Vector3 playerPos = GetTransform().Position();
    if (neck) {
        // This is a world-space offset that is later added to the player's position without the
        // body's turn, so it mainly carries the height of the neck.
        castRelativeOrigin = neck->Position() - playerPos;
        // A hand 0.6 m from the neck gives 1.5 × 0.6 = 0.9 m, the reach CheckForBlockedAim wants
        // free in front of the player.
        if (rightHand) distToHand = 1.5f * Vector3::Distance(neck->Position(), TransformOf(rightHand)->Position());
    }
}

// The result is null when neither the manager nor the player has an animator; the callers test for
// that and go on with their own flags.
AnimationController* ShootBehaviour::Anim() const {
    if (BasicBehaviour* manager = behaviourManager.Get())
        if (AnimationController* a = manager->GetAnim()) return a;
    return GetComponent<AnimationController>();
}

Transform* ShootBehaviour::CameraTransform() const {
    if (BasicBehaviour* manager = behaviourManager.Get())
        if (ThirdPersonOrbitCam* cam = manager->GetCamScript()) return &cam->GetTransform();
    if (Camera* main = Camera::Main()) return &main->GetTransform();
    return nullptr;
}

// Slot 0 means empty hands and is never filled, so it answers null, as do a number outside the
// slots and a slot without a weapon. Callers can therefore pass the active index without testing
// it first.
InteractiveWeapon* ShootBehaviour::WeaponIn(int slot) const {
    if (slot <= 0 || slot >= static_cast<int>(weapons.size())) return nullptr;
    return weapons[static_cast<size_t>(slot)].Get();
}

// ---- inventory ----

void ShootBehaviour::AddWeapon(InteractiveWeapon* newWeapon) {
    if (!newWeapon) return;
    if (weapons.size() != 3) weapons.assign(3, Ref<InteractiveWeapon>());
    Transform& t = newWeapon->GetTransform();
    t.SetParent(rightHand ? TransformOf(rightHand) : &GetTransform(), false);
    t.SetLocalPosition(newWeapon->rightHandPosition);
    t.SetLocalEulerAngles(newWeapon->relativeRotation);

    auto it = slotMap.find(newWeapon->type);
    const int slot = it != slotMap.end() ? it->second : (newWeapon->type == WeaponType::LONG ? 2 : 1);
    InteractiveWeapon* old = WeaponIn(slot);
    // The old weapon is dropped before its slot is overwritten, while it can still be reached.
    // Adding the weapon that is already in the slot must not drop it.
    if (old && old != newWeapon) old->Drop();
    weapons[static_cast<size_t>(slot)] = newWeapon;
    // If the new weapon replaces the one in hand, both numbers are the same: ChangeWeapon then
    // finds the new weapon under both, switches it off and on again, and sends no change trigger
    // because the index has not moved.
    ChangeWeapon(activeWeapon, slot);
}

// Puts the old weapon away before taking out the new one. That order matters when both numbers are
// equal, since the weapon must end up active and with its muzzle known.
void ShootBehaviour::ChangeWeapon(int oldWeapon, int newWeapon) {
    if (spawnerEnabled) *spawnerEnabled = true;
    if (oldWeapon > 0) {
        if (InteractiveWeapon* w = WeaponIn(oldWeapon)) {
            w->Owner().SetActive(false);
            gunMuzzle = nullptr;
            w->Toggle(false);
        }
    }
    // The double modulo also wraps negative numbers: -1 becomes 2, and 3 becomes 0. Empty slots
    // are then skipped upwards. With only slot 2 filled, asking for 1 gives 2; with only slot 1
    // filled, asking for 2 gives 0. The search ends at 0 at the latest, so it also ends when no
    // weapon is carried.
    newWeapon = ((newWeapon % 3) + 3) % 3;
    while (newWeapon > 0 && !WeaponIn(newWeapon)) newWeapon = (newWeapon + 1) % 3;
    if (newWeapon > 0) {
        InteractiveWeapon* w = WeaponIn(newWeapon);
        w->Owner().SetActive(true);
        gunMuzzle = ObjectOf(w->Muzzle());
        w->Toggle(true);
    }
    // The comparison has to come before the index is stored. The animator is told only of a real
    // change, so choosing the same slot again does not replay the change animation.
    const bool changed = activeWeapon != newWeapon;
    activeWeapon = newWeapon;
    if (changed) {
        if (AnimationController* anim = Anim()) {
            anim->SetTrigger(changeWeaponTrigger);
            const InteractiveWeapon* w = WeaponIn(newWeapon);
            anim->SetInteger(weaponTypeInt, w ? static_cast<int>(w->type) : 0);
        }
    }
    if (AimBehaviour* aim = aimBehaviour.Get()) aim->crosshair = newWeapon > 0 ? aimCrosshair : originalCrosshair;
}

// Choosing the slot that is already in hand asks for a reload instead, which Tick takes up through
// reloadTouch.
void ShootBehaviour::SelectWeapon(int id) {
    if (id == activeWeapon) {
        reloadTouch = true;
        return;
    }
    ChangeWeapon(activeWeapon, id % 3);
}

void ShootBehaviour::SelectNullWeapon() { ChangeWeapon(activeWeapon, 0); }

void ShootBehaviour::InventoryControls() {
    if (activeWeapon > 0 && Input::GetButtonDown(dropButton)) {
        DropActiveWeapon();
        return;
    }
    float change = Input::GetAxisRaw(changeButton);
    // A wheel turn that belongs to something else (the spawner's stepper,
    // the walking speed, a held body's distance) leaves the slots alone; the
    // number keys and the pad's button always cycle them.
    if (Input::MouseScrollDelta().y != 0 && !Input::GetButton(changeButton) &&
        !WheelRoute::Is(WheelUse::WeaponSlots, &Owner()))
        change = 0;
    // The flag holds until the axis is back at 0, so an axis that stays turned for several frames
    // moves one slot only. The sign is not used: either direction goes from 0 to 1 to 2 and back
    // to 0, past empty slots.
    if (change != 0 && !isChangingWeapon) {
        isChangingWeapon = true;
        ChangeWeapon(activeWeapon, (activeWeapon + 1) % 3);
    } else if (change == 0) {
        isChangingWeapon = false;
    }
}

void ShootBehaviour::DropActiveWeapon() {
    if (activeWeapon <= 0) return;
    // The order counts. The reload ends while the weapon is still the current one, ChangeWeapon
    // needs the slot still filled to switch the weapon off, and only after Drop is the slot
    // cleared.
    EndReloadWeapon();
    const int slot = activeWeapon;
    InteractiveWeapon* w = WeaponIn(slot);
    ChangeWeapon(activeWeapon, 0);
    if (w) w->Drop();
    weapons[static_cast<size_t>(slot)] = nullptr;
}

// ---- firing ----

void ShootBehaviour::SetShooting(bool st) {
    isShootingTouch = st;
    if (AimBehaviour* aim = aimBehaviour.Get()) aim->SetAiming(st);
}

// Either sign of a reload is enough. The own flag covers a body without an animator, the
// animator's bool a reload that the animation still shows.
bool ShootBehaviour::IsReloading() const {
    if (const AnimationController* anim = Anim()) return anim->GetBool(reloadBool) || reloading_;
    return reloading_;
}

void ShootBehaviour::SetReloading(bool on) {
    reloading_ = on;
    if (AnimationController* anim = Anim()) anim->SetBool(reloadBool, on);
}

void ShootBehaviour::EndReloadWeapon() {
    // When the animation's event ends the reload first, the fallback call is still pending; left
    // alone, it could cut the next reload short.
    CancelInvoke("EndReloadWeapon");
    SetReloading(false);
    if (InteractiveWeapon* w = GetCurrentWeapon()) w->EndReload();
}

bool ShootBehaviour::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    // The reload animation's event, and the safety call in case it never comes.
    if (name == "EndReloadWeapon") {
        // Event and fallback can both arrive for one reload, so a message that comes when none is
        // running is ignored.
        if (reloading_) EndReloadWeapon();
        return true;
    }
    return GenericBehaviour::ReceiveMessage(name, arg);
}

void ShootBehaviour::RestartShotTimer() {
    shotDecay = originalShotDecay;
    isShotAlive = true;
}

// Fires one shot if the aim is up and free and no reload is running. Tick calls it for the first
// shot of a pull, ShotDecay for those that follow. Projectile modes spawn an object and return
// early; hit-scan modes cast a ray, draw its effects and report the damage.
void ShootBehaviour::ShootWeapon(int weapon, bool firstShot) {
    if (!isAiming || isAimBlocked || IsReloading()) return;
    InteractiveWeapon* w = WeaponIn(weapon);
    // The weapon has the last word: when it refuses, nothing is counted, no effect plays and the
    // shot timer is not restarted.
    if (!w || !w->Shoot(firstShot)) return;
    ++burstShotCount;
    ++shotsFired;
    AnimationController* anim = Anim();
    if (anim) anim->SetTrigger(shootingTrigger);
    AimBehaviour* aim = aimBehaviour.Get();
    if (aim) aim->crosshair = shootCrosshair;

    const Transform* camT = CameraTransform();
    // The shot starts at the camera and follows its view, so it goes where the player looks; the
    // muzzle only places the sound and the drawn effects. Without a camera the body's own axes and
    // the stored neck offset serve.
    const Vector3 origin = camT ? camT->Position() : GetTransform().Position() + castRelativeOrigin;
    const Vector3 forward = camT ? camT->Forward() : GetTransform().Forward();
    const Vector3 right = camT ? camT->Right() : GetTransform().Right();
    // The error moves the shot only sideways, along the right axis. An offset of 0.02 puts it
    // about 2 m aside at a distance of 100 m.
    const float r = shotErrorRate > 0 ? Random::Range(-shotErrorRate, shotErrorRate) : 0.0f;
    const Vector3 dir = (forward + right * r).Normalized();
    const Transform* muzzle = w->Muzzle();
    const Vector3 muzzlePos = muzzle ? muzzle->Position() : w->GetTransform().Position();
    lastShotOrigin = origin;
    lastShotDirection = dir;

    if (!IsHitScan(w->mode)) {
        Audio::PlayClipAtPoint(w->shotSound, muzzlePos, 5.0f);
        if (const Template* bullet = w->bulletObject.Get()) {
            // Started beyond scenery nearer than its usual start (the ground
            // under a low camera, a wall in the character's face), a projectile
            // would fly on out of the level; just short of it, it strikes it.
            float start = kProjectileStart;
            for (const RaycastHit& near : Physics::RaycastAll(origin, dir, kProjectileStart, shotMask)) {
                if (!near.collider) continue;
                // Bones and held weapons are children of the character, so a collider is judged by
                // the root of its hierarchy; this expects the character itself to be a root.
                const SceneObject* top = &near.collider->Owner();
                while (top->Parent()) top = top->Parent();
                if (top == &Owner()) continue;  // the character's own parts and what it holds
                // A wall at 1.2 m gives a start of 0.9 m. One at 0.2 m would give -0.1 m, behind
                // the camera, so the start is held at 0.
                start = std::max(0.0f, near.distance - kProjectileClearance);
                break;
            }
            SceneObject* projectile =
                Instantiate(bullet, origin + dir * start, Quaternion::LookRotation(dir, Vector3::up()));
            // The syringe gun loads its dart with the syringe it carries; a dart
            // that knows how hears it by name.
            if (projectile && w->mode == WeaponMode::SYRINGE) projectile->SendMessage("LoadFromGun", MessageArg(w));
            // What the projectile does (a rocket's blast, a dart's dose) is done by the player,
            // so the NPCs it reaches know whom to fight back.
            if (projectile) projectile->SendMessage("FiredBy", MessageArg(&Owner()));
            if (PhysicsBody* body = projectile ? projectile->GetComponent<PhysicsBody>() : nullptr)
                body->AddForce(dir * kProjectileForce, ForceMode::Force);
        }
        // The timer also restarts when the weapon has no projectile template, so the pace of fire
        // stays the same.
        RestartShotTimer();
        return;
    }

    RaycastHit hit;
    const SceneObject& self = Owner();
    if (Physics::Raycast(origin, dir, hit, kShotRange, shotMask) && hit.collider) {
        SceneObject& struck = hit.collider->Owner();
        // A ray that meets the player's own object draws nothing and hurts nobody, but the shot is
        // still heard and still restarts the timer.
        if (&struck != &self) {
            const SceneObject* top = &struck;
            while (top->Parent()) top = top->Parent();
            // Living things (on an organic layer, or anything that can be
            // hurt the way NPCs are) bleed instead of sparking.
            const bool organic = organicMask.Contains(top->Layer()) || IsOrganic(struck);
            DrawShoot(hit.point, hit.normal, !organic, !organic);
            // The player is the shot's origin: an NPC it hurts knows whom to fight back.
            struck.SendMessageUpwards("HitCallback", MessageArg(HealthManager::DamageInfo(
                                                         hit.point, dir, w->bulletDamage, hit.collider, &Owner())));
        }
    } else {
        // A miss still gets its flash and its tracer, drawn to the far end of the ray, but no
        // sparks and no hole.
        DrawShoot(origin + dir * kShotRange, Vector3::up(), false, false);
    }
    Audio::PlayClipAtPoint(w->shotSound, muzzlePos, 5.0f);
    // This is sent for a hit and for a miss alike, and it carries the origin of the shot rather
    // than the point it struck.
    if (SceneObject* gc = Engine::Get().FindWithTag("GameController")) gc->SendMessage("RootAlertNearby", MessageArg(origin));
    RestartShotTimer();
}

bool ShootBehaviour::IsOrganic(SceneObject& struck) {
    // The same test the NPCs' guns make: whatever takes damage gets no decal.
    return HealthManager::FindOn(&struck) != nullptr;
}

// Draws a hit-scan shot: flash and tracer at the muzzle, sparks and hole at the destination. Each
// part is left out on its own when its template or the muzzle is absent, so a weapon without a
// muzzle can still leave a mark.
void ShootBehaviour::DrawShoot(Vector3 destination, Vector3 targetNormal, bool placeSparks, bool placeBulletHole) {
    Transform* muzzle = TransformOf(gunMuzzle);
    if (!muzzle)
        if (InteractiveWeapon* w = GetCurrentWeapon()) muzzle = w->Muzzle();
    if (SceneObject* flash = muzzleFlash.Get(); flash && muzzle) {
        flash->SetActive(true);
        Transform& ft = flash->GetTransform();
        ft.SetParent(muzzle, false);
        ft.SetLocalPosition(Vector3::zero());
        ft.SetLocalEulerAngles({0, 0, -90});
        for (ParticleEffect* p : flash->GetComponentsInChildren<ParticleEffect>()) p->Play();
    }
    if (const Template* tracer = shot.Get(); tracer && muzzle) {
        const Vector3 from = muzzle->Position() - muzzle->Right() * 0.5f;
        // The tracer starts half a metre from the muzzle, so its direction and length are measured
        // from there. A destination almost on top of that point gives no usable direction, and the
        // rotation stays at identity.
        const Vector3 towards = destination - from;
        const Quaternion rot =
            towards.Magnitude() > 1e-5f ? Quaternion::LookRotation(towards.Normalized(), Vector3::up()) : Quaternion::identity();
        if (SceneObject* copy = Instantiate(tracer, from, rot)) {
            copy->SetActive(true);
            // The length is set right after the copy is made, because the effect reads its "range"
            // when it starts.
            FloatFieldSetter length("range", towards.Magnitude());
            for (int i = 0; i < copy->ComponentCount(); ++i) copy->ComponentAt(i)->VisitFields(length);
        }
    }
    if (placeSparks)
        if (const Template* s = sparks.Get())
            if (SceneObject* copy =
                    Instantiate(s, destination, Quaternion::LookRotation(targetNormal.Normalized(), Vector3::up())))
                copy->SetActive(true);
    if (placeBulletHole) {
        const Quaternion rot = Quaternion::FromToRotation(Vector3(0, 0, -1), targetNormal);
        // The hole is lifted 1 cm off the surface so that the two do not flicker into each other.
        const Vector3 at = destination + targetNormal * 0.01f;
        SceneObject* hole = nullptr;
        // The holes form a ring. With a maximum of 3, the first three shots add holes, the fourth
        // moves the hole in slot 0, the fifth the one in slot 1, and so on, so the oldest mark is
        // the one that is reused.
        if (static_cast<int>(bulletHoles.size()) < maxBulletHoles) {
            if (const Template* t = bulletHoleParticle.Get()) {
                hole = Instantiate(t, at, rot);
                if (hole) {
                    hole->name = "BulletHole";
                    bulletHoles.emplace_back(hole);
                }
            }
        } else {
            const size_t slot = static_cast<size_t>(bulletHoleSlot);
            hole = bulletHoles[slot].Get();
            // A hole something else removed is made again in its slot.
            if (!hole)
                if (const Template* t = bulletHoleParticle.Get()) {
                    hole = Instantiate(t, at, rot);
                    if (hole) hole->name = "BulletHole";
                    bulletHoles[slot] = hole;
                }
            bulletHoleSlot = (bulletHoleSlot + 1) % maxBulletHoles;
        }
        if (hole) {
            hole->GetTransform().SetParent(nullptr);
            hole->GetTransform().SetPositionAndRotation(at, rot);
        }
    }
}

void ShootBehaviour::ShotDecay() {
    const float dt = Time::DeltaTime();
    if (shotDecay > kStopDecay) {
        shotDecay -= shotRateFactor * dt;
        if (shotDecay <= kFollowUpDecay) {
            if (AimBehaviour* aim = aimBehaviour.Get()) aim->crosshair = activeWeapon > 0 ? aimCrosshair : originalCrosshair;
            if (SceneObject* flash = muzzleFlash.Get()) flash->SetActive(false);
            const InteractiveWeapon* w = GetCurrentWeapon();
            // Follow-up shots wait a little longer than the flash: with frames of 0.02 s the mark
            // is 0.4 - 0.04 = 0.36. A shot that does fire puts the timer back to its start; a
            // refused one is tried again on later frames until the timer reaches 0.2.
            if (w && shotDecay <= kFollowUpDecay - 2 * dt) {
                const WeaponMode m = w->mode;
                // Modes that repeat go on while the trigger is held; the others go by the count.
                // With a burstSize of 3, counts of 1 and 2 each bring another shot and a count of
                // 3 does not, and it is not cleared here but at the end of the timer.
                if ((m == WeaponMode::AUTO || m == WeaponMode::ROCKET) && isShootingTouch)
                    ShootWeapon(activeWeapon, false);
                else if ((m == WeaponMode::BURST || m == WeaponMode::SYRINGE) && burstShotCount < w->burstSize)
                    ShootWeapon(activeWeapon, false);
                else if (m != WeaponMode::BURST && m != WeaponMode::SYRINGE)
                    burstShotCount = 0;
            }
        }
    } else {
        isShotAlive = false;
        burstShotCount = 0;
        if (const InteractiveWeapon* w = GetCurrentWeapon()) {
            const WeaponMode m = w->mode;
            if (m == WeaponMode::SEMI || m == WeaponMode::BURST || m == WeaponMode::SYRINGE) {
                isShotAlive = true;
                shotDecay = 0.5f;
            }
        }
    }
}

// Sweeps a small sphere from neck height along the view to see whether there is room for the
// raised arms. The result is kept in isAimBlocked, which holds back shots, the aiming pose and the
// arm correction, and is passed on to the animator.
bool ShootBehaviour::CheckForBlockedAim() {
    const Transform* camT = CameraTransform();
    const Vector3 origin = GetTransform().Position() + castRelativeOrigin;
    const Vector3 dir = camT ? camT->Forward() : GetTransform().Forward();
    RaycastHit hit;
    // The sphere's radius of 0.1 m is taken off the path. With a reach of 0.9 m its centre travels
    // 0.8 m, and its front ends at 0.9 m.
    const float length = distToHand - 0.1f;
    isAimBlocked = length > 0 && Physics::SphereCast(origin, 0.1f, dir, hit, length) && hit.collider &&
                   &hit.collider->Owner() != &Owner();
    if (AnimationController* anim = Anim()) anim->SetBool(blockedAimBool, isAimBlocked);
    return isAimBlocked;
}

void ShootBehaviour::OnPosePass(int /*layer*/) {
    if (!isAiming || activeWeapon <= 0) return;
    // With the aim blocked the animator's own pose is kept, and the turns below would spoil it.
    if (CheckForBlockedAim()) return;
    AnimationController* anim = Anim();
    const Transform& self = GetTransform();
    if (anim && hips && spine) {
        // The target is a world rotation: the body's yaw followed by the rest rotations from root
        // to spine. Whatever the clip does to the hips, the spine therefore stays upright and
        // faces the way the body does. Undoing the rotation of the hips turns it into the local
        // one.
        const Quaternion target = Quaternion::Euler(0, self.EulerAngles().y, 0) * Quaternion::Euler(initialRootRotation) *
                                  Quaternion::Euler(initialHipsRotation) * Quaternion::Euler(initialSpineRotation);
        anim->SetBoneLocalRotation(HumanBone::Spine, Quaternion::Inverse(TransformOf(hips)->Rotation()) * target);
    }
    const Transform* camT = CameraTransform();
    if (anim && spine && chest && camT) {
        // The chest alone takes the camera's pitch, so the arms follow the view up and down while
        // the spine stays straight.
        float pitch = Quaternion::LookRotation(camT->Forward(), Vector3::up()).EulerAngles().x;
        Quaternion target = Quaternion::AngleAxis(pitch + armsRotation, self.Right());
        const InteractiveWeapon* w = GetCurrentWeapon();
        if (w && w->type == WeaponType::LONG)
            target = target * Quaternion::AngleAxis(9, self.Right()) * Quaternion::AngleAxis(20, self.Up());
        // The turn is applied in world space on top of the spine, then brought back to the spine's
        // frame. If the turn were zero, the spine's rotation would cancel out and leave the
        // chest's initial rotation.
        target = target * TransformOf(spine)->Rotation() * Quaternion::Euler(initialChestRotation);
        anim->SetBoneLocalRotation(HumanBone::Chest, Quaternion::Inverse(TransformOf(spine)->Rotation()) * target);
    }
}

// Adds an offset to the left arm: short weapons get it while aiming freely, long ones while not
// aiming or blocked. It is added to the arm's present angles, so the animation must write the arm
// anew each frame before this runs; otherwise the offset would build up.
void ShootBehaviour::LateTick() {
    Transform* arm = TransformOf(leftArm);
    const InteractiveWeapon* w = GetCurrentWeapon();
    if (!arm || !w) return;
    if (isAiming && !isAimBlocked) {
        if (w->type == WeaponType::SHORT) arm->SetLocalEulerAngles(arm->LocalEulerAngles() + LeftArmShortAim);
    } else if (w->type == WeaponType::LONG) {
        arm->SetLocalEulerAngles(arm->LocalEulerAngles() + LeftArmLongGuard);
    }
}

// ---- the frame ----

void ShootBehaviour::ReadDesktopControls() {
    AimBehaviour* aim = aimBehaviour.Get();
    if (!aim) return;
    // This blocks new presses only. A button already held can still be released over the
    // interface, so no aim or trigger gets stuck.
    const bool uiPress = Input::IsPointerCapturedByUi();
    if (!aimHeld_ && Input::GetButtonDown(aimButton) && !uiPress) {
        aimHeld_ = true;
        aim->SetAiming(true);
    } else if (aimHeld_ && !Input::GetButton(aimButton)) {
        aimHeld_ = false;
        // If the fire button is still held the aim stays up, and the fire button's release lowers
        // it.
        if (!isShootingTouch) aim->SetAiming(false);
    }
    // With empty hands the fire button is the tools'. An aim already up (the
    // aim button held, or a touch aim) is only pulled through: asking the aim
    // behaviour again would turn it off. A click shorter than the aim's wait
    // cannot lower an aim that is not up yet; it is lowered once the click's
    // shot is out, so every click aims, fires and lowers the aim.
    if (!fireHeld_ && activeWeapon > 0 && Input::GetButtonDown(fireButton) && !uiPress) {
        fireHeld_ = true;
        lowerAimAfterShot_ = false;
        if (aimHeld_ || aim->aim) isShootingTouch = true;
        else SetShooting(true);
    } else if (fireHeld_ && !Input::GetButton(fireButton)) {
        fireHeld_ = false;
        isShootingTouch = false;
        if (!aimHeld_) {
            if (aim->aim) aim->SetAiming(false);
            else lowerAimAfterShot_ = true;
        }
    }
    if (!reloadKey.empty() && Input::GetKeyDown(reloadKey) && activeWeapon > 0) reloadTouch = true;
}

void ShootBehaviour::Tick() {
    AimBehaviour* aim = aimBehaviour.Get();
    // With the behaviour manager switched off (spectating) the controls are not the player's.
    const BasicBehaviour* manager = behaviourManager.Get();
    if (manager && !manager->IsActiveAndEnabled()) {
        // This comes before the pause test, so the aim is lowered and the held buttons are
        // forgotten even if game time stands still.
        if ((aimHeld_ || fireHeld_) && aim) aim->SetAiming(false);
        aimHeld_ = fireHeld_ = false;
        isShootingTouch = false;
        return;
    }
    // While game time stands still (the pause menu) no game key acts.
    if (WheelRoute::GameStopped()) return;
    ReadDesktopControls();

    const AnimationController* anim = Anim();
    isAiming = anim ? anim->GetBool(aimBool) : (aim && aim->aim);
    // The pose pass tests for a wall in front of the chest after this frame's
    // shots; a pull whose aim just came up must not fire through one.
    if (isAiming && activeWeapon > 0) CheckForBlockedAim();
    if (waitShot && isAiming) {
        // The request is cleared before the shot, so a pull that is blocked or refused is spent
        // and does not go off later by surprise.
        waitShot = false;
        ShootWeapon(activeWeapon, true);
    }
    // A quick click goes like this: the press asks for the aim and sets waitShot, the release sets
    // lowerAimAfterShot_, the aim comes up, the shot above clears waitShot, and the aim is lowered
    // here. Placed before the shot, this would take the aim away too early.
    if (lowerAimAfterShot_ && !waitShot && aim && aim->aim) {
        lowerAimAfterShot_ = false;
        if (!fireHeld_ && !aimHeld_ && !isShootingTouch) aim->SetAiming(false);
    }
    // The pull is only noted here and fires on a later Tick, once the aim is up. isShooting makes
    // one press count once. A press made while earlier shots are still counted waits for the count
    // to return to 0, provided the button stays down.
    if (isShootingTouch && !isShooting && activeWeapon > 0 && burstShotCount == 0) {
        waitShot = true;
        isShooting = true;
    } else if (isShooting && !isShootingTouch) {
        isShooting = false;
    } else if (reloadTouch && activeWeapon > 0) {
        // The request is used up even when the weapon refuses to reload, so a press at the wrong
        // moment is not remembered.
        reloadTouch = false;
        if (InteractiveWeapon* w = GetCurrentWeapon(); w && w->StartReload()) {
            const Transform* m = w->Muzzle();
            Audio::PlayClipAtPoint(w->reloadSound, m ? m->Position() : w->GetTransform().Position(), 0.5f);
            SetReloading(true);
            // The reload animation ends the reload; this is the fallback for a
            // body that never plays it.
            if (reloadTimeout > 0) Invoke("EndReloadWeapon", reloadTimeout);
        }
    } else {
        InventoryControls();
    }
    // The timer runs last, so a first shot fired in this frame already loses this frame's time.
    if (isShotAlive) ShotDecay();
}

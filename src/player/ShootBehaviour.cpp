#include "ShootBehaviour.h"

#include "AimBehaviour.h"
#include "BasicBehaviour.h"
#include "platform/input/Input.h"

LayerMask ShootBehaviour::DefaultShotMask() { return ~LayerMask((1u << 2) | (1u << 9) | (1u << 10) | (1u << 11)); }

InteractiveWeapon* ShootBehaviour::WeaponIn(int slot) const {
    if (slot <= 0 || slot >= static_cast<int>(weapons.size())) return nullptr;
    return weapons[static_cast<size_t>(slot)].Get();
}
void ShootBehaviour::AddWeapon(InteractiveWeapon*) {}
void ShootBehaviour::ChangeWeapon(int, int newWeapon) { activeWeapon = newWeapon; }
void ShootBehaviour::SelectWeapon(int id) { ChangeWeapon(activeWeapon, id % 3); }
void ShootBehaviour::SelectNullWeapon() { ChangeWeapon(activeWeapon, 0); }
void ShootBehaviour::SetShooting(bool st) { isShootingTouch = st; }
void ShootBehaviour::EndReloadWeapon() {}
void ShootBehaviour::ShootWeapon(int, bool) {}
void ShootBehaviour::DrawShoot(Vector3, Vector3, bool, bool) {}
void ShootBehaviour::ShotDecay() {}
bool ShootBehaviour::CheckForBlockedAim() { return false; }
bool ShootBehaviour::IsReloading() const { return false; }
void ShootBehaviour::OnPosePass(int) {}

void ShootBehaviour::VisitFields(FieldVisitor& v) {
    v("activeWeapon", activeWeapon, Between(0, 2));
    v("aimButton", aimButton);
    v("aimBehaviour", aimBehaviour);
}

void ShootBehaviour::OnCreate() {
    GenericBehaviour::OnCreate();
    if (!aimBehaviour) aimBehaviour = GetComponent<AimBehaviour>();
}
void ShootBehaviour::OnStart() { weapons.resize(3); }
bool ShootBehaviour::FireHeld() const { return isShootingTouch; }
void ShootBehaviour::InventoryControls() {}
void ShootBehaviour::ReadDesktopControls() {}
void ShootBehaviour::LateTick() {}

void ShootBehaviour::Tick() {
    AimBehaviour* aim = aimBehaviour.Get();
    if (!aim) return;
    const BasicBehaviour* manager = GetComponent<BasicBehaviour>();
    if (manager && !manager->IsActiveAndEnabled()) {
        if (aimHeld_) aim->SetAiming(false);
        aimHeld_ = false;
        return;
    }
    if (!aimHeld_ && Input::GetButtonDown(aimButton) && !Input::IsPointerCapturedByUi()) {
        aimHeld_ = true;
        aim->SetAiming(true);
    } else if (aimHeld_ && !Input::GetButton(aimButton)) {
        aimHeld_ = false;
        aim->SetAiming(false);
    }
}

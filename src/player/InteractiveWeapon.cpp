#include "InteractiveWeapon.h"

#include "ShootBehaviour.h"

ShootBehaviour* InteractiveWeapon::GetPlayerInventory() const { return playerInventory.Get(); }
void InteractiveWeapon::PickUp(bool ignorePickapable) {
    if (!pickable && !ignorePickapable) return;
    if (ShootBehaviour* s = playerInventory.Get()) s->AddWeapon(this);
}
void InteractiveWeapon::Toggle(bool) {}
void InteractiveWeapon::Drop() {}
bool InteractiveWeapon::Shoot(bool) {
    if (mag < 1) return false;
    --mag;
    return true;
}
bool InteractiveWeapon::StartReload() { return false; }
void InteractiveWeapon::ResetBullets() {
    mag = fullMag;
    totalBullets = maxBullets;
}
Transform* InteractiveWeapon::Muzzle() const { return GetTransform().Find("muzzle"); }
void InteractiveWeapon::VisitFields(FieldVisitor& v) { v("label", label); }
void InteractiveWeapon::OnTriggerStay(Collider&) {}
void InteractiveWeapon::OnTriggerEnd(Collider&) {}
void InteractiveWeapon::OnCollisionBegin(const Collision&) {}
const char* InteractiveWeapon::ModeName(WeaponMode) { return ""; }
const char* InteractiveWeapon::TypeName(WeaponType) { return ""; }
void InteractiveWeapon::OnCreate() {}
void InteractiveWeapon::Tick() {}
void InteractiveWeapon::AddPickUpZone() {}
void InteractiveWeapon::ShowPrompt(bool) {}

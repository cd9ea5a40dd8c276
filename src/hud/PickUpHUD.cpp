/*
 * Remembers one weapon in reach and picks it up when the button's message arrives. ShowItem
 * replaces the remembered weapon, HideItem clears it on a match, and PickUpWeapon uses it up.
 */
#include "PickUpHUD.h"

#include "platform/scene/SceneObject.h"
#include "platform/ui/Label.h"
#include "player/InteractiveWeapon.h"

void PickUpHUD::VisitFields(FieldVisitor& v) {
    v("button", button);
    v("label", label);
    v("currentWeapon", currentWeapon);
}

void PickUpHUD::ShowButton(bool st, const std::string& t) {
    if (label) label->SetText(t);
    if (button) button->SetActive(st);
}

void PickUpHUD::ShowItem(InteractiveWeapon* weapon) { currentWeapon = weapon; }

void PickUpHUD::HideItem(InteractiveWeapon* weapon) {
    if (currentWeapon.Get() == weapon) currentWeapon = nullptr;
}

void PickUpHUD::PickUpWeapon() {
    InteractiveWeapon* w = currentWeapon.Get();
    if (!w) return;
    // Cleared before PickUp, so a ShowItem or HideItem call made during the pick-up is not
    // overwritten afterwards.
    currentWeapon = nullptr;
    w->PickUp(false);
}

bool PickUpHUD::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    if (name != "PickUpWeapon") return Component::ReceiveMessage(name, arg);
    PickUpWeapon();
    return true;
}

/*
 * Shows one slot's weapon and rounds, and turns a tap on it into a weapon selection. LoadItem
 * stores the weapon and the behaviour, and UpdateAmmo reads that stored weapon, so a slot shows
 * rounds only once a weapon has been loaded into it. A tap arrives as a message and reaches the
 * stored behaviour with the index Slot finds in the hierarchy.
 */
#include "WeaponHUDItem.h"

#include <string>

#include "platform/scene/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "player/InteractiveWeapon.h"
#include "player/ShootBehaviour.h"
#include "services/SoundManager.h"

void WeaponHUDItem::VisitFields(FieldVisitor& v) {
    v("image", image);
    v("backImage", backImage);
    v("bulletCount", bulletCount);
    v("currentWeapon", currentWeapon);
    v("shootBehaviour", shootBehaviour);
    v("selectedFrame", selectedFrame);
}

void WeaponHUDItem::ShowSelected(bool selected) {
    // Acts only on a change, so calling this every frame does not set the same state again.
    if (SceneObject* f = selectedFrame.Get(); f && f->ActiveSelf() != selected) f->SetActive(selected);
}

void WeaponHUDItem::LoadItem(InteractiveWeapon* weapon, ShootBehaviour* _shootBehaviour) {
    shootBehaviour = _shootBehaviour;
    if (!weapon) {
        UpdateAmmo();
        return;
    }
    currentWeapon = weapon;
    for (Image* i : {image.Get(), backImage.Get()}) {
        if (!i) continue;
        // The weapon's picture is a whole texture; a sprite would win over it.
        i->sprite = nullptr;
        i->texture = weapon->sprite;
    }
}

void WeaponHUDItem::UpdateAmmo() {
    InteractiveWeapon* w = currentWeapon.Get();
    if (!w) {
        if (image) image->SetFillAmount(1);
        if (bulletCount) bulletCount->SetText("");
        return;
    }
    // With 15 of 30 rounds the gauge is filled to 0.5; the float casts matter, since integer
    // division would give 0 for any partly used magazine.
    const int mag = w->GetMagazineBullets();
    const int full = w->GetFullMag();
    // A weapon authored without a magazine has nothing loaded to show.
    if (image) image->SetFillAmount(full > 0 ? static_cast<float>(mag) / static_cast<float>(full) : 0.0f);
    if (bulletCount) bulletCount->SetText(std::to_string(mag));
}

int WeaponHUDItem::Slot() const {
    const SceneObject* parent = Owner().Parent();
    if (!parent) return 0;
    // Matches by address, so reordering the siblings changes which slot a tap selects.
    for (int i = 0; i < parent->ChildCount(); ++i)
        if (parent->Child(i) == &Owner()) return i;
    return 0;
}

void WeaponHUDItem::SelectItem() {
    if (SoundManager* s = SoundManager::Instance) s->PlaySound(SoundManager::SoundType::SelectWeapon);
    if (ShootBehaviour* b = shootBehaviour.Get()) b->SelectWeapon(Slot());
}

bool WeaponHUDItem::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    if (name != "SelectItem") return Component::ReceiveMessage(name, arg);
    SelectItem();
    return true;
}

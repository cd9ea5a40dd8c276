/*
 * Redraws the weapon strip every tick from the slots of the ShootBehaviour and switches the HUD
 * between tool and weapon controls. UpdateHUD fills the items, then calls ApplyMode when the
 * active slot differs from selectedWeapon. Slot 0 is the empty hand and means tool mode. Once the
 * player is killed, PutAwayForDeath hides the HUD and playerDown keeps UpdateHUD from drawing it
 * again.
 */
#include "WeaponHUD.h"

#include "WeaponHUDItem.h"
#include "health/PlayerHealth.h"
#include "platform/scene/SceneObject.h"
#include "player/InteractiveWeapon.h"
#include "player/ShootBehaviour.h"
#include "spawner/Freeze.h"
#include "spawner/ObjectSpawner.h"

void WeaponHUD::VisitFields(FieldVisitor& v) {
    v("shootBehaviour", shootBehaviour);
    v("weaponItemsHUD", weaponItemsHUD);
    v("toolUIObjects", toolUIObjects);
    v("weaponUIObjects", weaponUIObjects);
    v("objectSpawner", objectSpawner);
}

void WeaponHUD::Tick() { UpdateHUD(); }

void WeaponHUD::UnfreezeAll() { Freeze::UnfreezeAll(); }

bool WeaponHUD::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    if (name != "UnfreezeAll") return Component::ReceiveMessage(name, arg);
    UnfreezeAll();
    return true;
}

void WeaponHUD::UpdateHUD() {
    ShootBehaviour* sb = shootBehaviour.Get();
    // The behaviour makes its three slots when it starts; before that there is no list.
    weapons = sb && !sb->weapons.empty() ? &sb->weapons : nullptr;
    if (!weapons || playerDown) return;
    if (const auto* health = sb->GetComponent<PlayerHealth>(); health && health->IsKilled()) {
        PutAwayForDeath();
        return;
    }
    const auto& list = *weapons;
    for (size_t i = 0; i < list.size(); ++i) {
        // The HUD may have fewer items than there are slots; a slot without an item is not drawn.
        WeaponHUDItem* item = i < weaponItemsHUD.size() ? weaponItemsHUD[i].Get() : nullptr;
        if (!item) continue;
        InteractiveWeapon* w = list[i].Get();
        // The empty hand stays on the strip and is loaded without a weapon, while other slots are
        // hidden when they hold none.
        if (i == 0) {
            item->Owner().SetActive(true);
            item->LoadItem(nullptr, sb);
        } else if (!w) {
            item->Owner().SetActive(false);
        } else {
            item->Owner().SetActive(true);
            item->LoadItem(w, sb);
            item->UpdateAmmo();
        }
        item->ShowSelected(static_cast<int>(i) == sb->activeWeapon);
    }
    // Runs on a change only; applying the mode every tick would keep switching the tool objects
    // and restarting the preview.
    if (sb->activeWeapon != selectedWeapon) ApplyMode(sb->activeWeapon);
    selectedWeapon = sb->activeWeapon;
}

void WeaponHUD::ApplyMode(int slot) {
    ObjectSpawner* spawner = objectSpawner.Get();
    const bool tool = slot == 0;
    if (!tool && spawner) spawner->DisableToolObjects();
    for (auto& o : toolUIObjects)
        if (SceneObject* obj = o.Get()) obj->SetActive(tool);
    for (auto& o : weaponUIObjects)
        if (SceneObject* obj = o.Get()) obj->SetActive(!tool);
    IsTool = tool;
    if (!spawner) return;
    if (!tool) {
        spawner->StopPreview();
        return;
    }
    // The current tool's own controls went with the weapon; they come back
    // with the empty hand, or the spawner would be left without its SPAWN.
    const auto current = static_cast<size_t>(spawner->currentTool);
    // The tool's enum value doubles as its index in toolSettingsList, and the bounds test covers a
    // list with no entry for it.
    if (current < spawner->toolSettingsList.size())
        for (auto& o : spawner->toolSettingsList[current].objects)
            if (SceneObject* obj = o.Get()) obj->SetActive(true);
    // Only the spawning tool has a preview to bring back; with another tool current, none is
    // started.
    if (spawner->currentTool == ObjectSpawner::toolType::objectSpawner) spawner->StartPreview();
}

void WeaponHUD::PutAwayForDeath() {
    // Stays set, so UpdateHUD returns early even if this object is activated again.
    playerDown = true;
    // ToolControls reads this flag, so clicks after death no longer use a tool.
    IsTool = false;
    for (auto* list : {&toolUIObjects, &weaponUIObjects})
        for (auto& o : *list)
            if (SceneObject* obj = o.Get()) obj->SetActive(false);
    if (ObjectSpawner* spawner = objectSpawner.Get()) {
        // Called after the loops above because a tool's own controls are listed in the spawner's
        // settings, not necessarily in the two HUD lists.
        spawner->DisableToolObjects();
        spawner->StopPreview();
    }
    // The strip and the pick-up prompt under it; this component stops with them.
    Owner().SetActive(false);
}

#pragma once
// The weapon strip and the hand's two modes. Every frame it mirrors the
// player's inventory into the slot widgets (slot 0 always shown, an empty
// weapon slot hidden, a filled one showing its weapon and magazine), so
// pick-ups, drops and shots show in the next frame without being told.
//
// When the active slot changes (and on the first frame, whatever it is):
//   weapon mode (slot 1 or 2): the tools' own controls and toolUIObjects are
//     hidden, weaponUIObjects (the FIRE and DROP buttons) are shown, IsTool
//     is cleared and the spawn preview goes; switching between two weapons
//     does all of it again;
//   tool mode (slot 0): toolUIObjects and the current tool's own controls
//     are shown, weaponUIObjects hidden (with empty hands they would do
//     nothing), IsTool is set, and the preview comes back when the spawner
//     is the current tool (not with the remover or the freeze tool).
//
// When the player dies (its PlayerHealth is killed) the hand goes with it:
// the strip and everything the two modes show are hidden, IsTool is cleared
// (the tools' aim lets go) and the preview goes, once, for the rest of the
// death fade; the reloaded level brings its own HUD back.
//
// IsTool lives with the tools' aim (ObjectTool::toolHand), which sits below
// the HUD and reads it every frame; this is its one writer.
//
// Error tier: content. Without a weapon behaviour or its inventory list a
// frame does nothing at all, the mode switch included.
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "spawner/ObjectTool.h"

class InteractiveWeapon;
class ObjectSpawner;
class SceneObject;
class ShootBehaviour;
class WeaponHUDItem;

class WeaponHUD : public Component {
public:
    static inline bool& IsTool = ObjectTool::toolHand;

    Ref<ShootBehaviour> shootBehaviour;
    std::vector<Ref<WeaponHUDItem>> weaponItemsHUD;  // index = slot
    std::vector<Ref<SceneObject>> toolUIObjects;
    std::vector<Ref<SceneObject>> weaponUIObjects;
    Ref<ObjectSpawner> objectSpawner;
    // The inventory list read last frame: the behaviour's own list, not a copy.
    const std::vector<Ref<InteractiveWeapon>>* weapons = nullptr;
    // The active slot seen last frame; -1 until the first frame applies a mode.
    int selectedWeapon = -1;
    // The player's death has put the hand away.
    bool playerDown = false;

    // Thaws every frozen object (the tools panel's button).
    void UnfreezeAll();
    void UpdateHUD();

    void Tick() override;
    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override;
    void VisitFields(FieldVisitor& v) override;

private:
    void ApplyMode(int slot);
    void PutAwayForDeath();
};

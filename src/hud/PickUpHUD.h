#pragma once
// The pick-up prompt: a button naming the weapon the player stands at
// ("Pick Pistol"), on the child "PickUPHUD" of the game controller's
// "GeneralUI", where weapons look for it. A weapon lying in the world shows
// and hides it as the player comes into and leaves its pick-up zone, and
// names itself as the one to take (ShowItem) or takes that back (HideItem). With two weapons in
// reach the one that reported itself last is taken; leaving the first one's
// zone does not forget the second.
//
// The button sends "PickUpWeapon" here: the weapon in reach goes into the
// player's inventory, as the pick-up control would take it.
#include <string>

#include "platform/scene/Object.h"
#include "player/PickUpPrompt.h"

class Label;
class InteractiveWeapon;
class SceneObject;

class PickUpHUD : public PickUpPrompt {
public:
    Ref<SceneObject> button;
    Ref<Label> label;
    Ref<InteractiveWeapon> currentWeapon;

    // `label` shows `t`; `button` is shown when `st`, hidden otherwise.
    void ShowButton(bool st, const std::string& t) override;
    void ShowItem(InteractiveWeapon* weapon) override;
    // Forgets `weapon` only if it is the one in reach.
    void HideItem(InteractiveWeapon* weapon) override;
    // Picks up the weapon in reach and forgets it; nothing with none.
    void PickUpWeapon();

    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override;
    void VisitFields(FieldVisitor& v) override;
};

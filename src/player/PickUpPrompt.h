#pragma once
// What a weapon lying in the world asks of the pick-up prompt on the HUD.
// The HUD's prompt derives from this class; the weapon finds it as the
// component on the child "PickUPHUD" of the game controller's "GeneralUI".
#include <string>

#include "platform/scene/Component.h"

class InteractiveWeapon;

class PickUpPrompt : public Component {
public:
    // Shows (or hides) the button with the text `text`.
    virtual void ShowButton(bool shown, const std::string& text) = 0;
    // The weapon the player can take now.
    virtual void ShowItem(InteractiveWeapon* weapon) = 0;
    // Forgets `weapon` when it is the one shown; another weapon is left alone.
    virtual void HideItem(InteractiveWeapon* weapon) = 0;
};

#pragma once
// A weapon lying in the world that the player can take. For now picking it
// up only marks it taken; the inventory comes with the player's weapons.
#include <string>

#include "platform/scene/Component.h"

class InteractiveWeapon : public Component {
public:
    std::string label = "Weapon";
    bool pickedUp = false;
    // Puts the weapon into the player's inventory and selects it.
    void PickUp(bool ignorePickapable) {
        (void)ignorePickapable;
        pickedUp = true;
    }
    void VisitFields(FieldVisitor& v) override { v("label", label); }
};

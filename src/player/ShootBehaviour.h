#pragma once
// The player's weapon behaviour. For now it knows only what the spawner asks
// of it: switching the player to empty hands.
#include "platform/scene/Component.h"

class ShootBehaviour : public Component {
public:
    // Switches the player to no weapon (slot 0).
    void SelectNullWeapon() { activeWeapon = 0; }
    int activeWeapon = 0;
    void VisitFields(FieldVisitor& v) override { v("activeWeapon", activeWeapon); }
};

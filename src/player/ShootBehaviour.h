#pragma once
// The player's weapon behaviour. For now it knows what the spawner asks of
// it (switching the player to empty hands) and the aiming half of the fire
// control: the "Aim" button (the right mouse button, the on-screen aim
// button, a gamepad trigger) asks the aim behaviour for aim mode while held.
// A press that belongs to the interface is left alone, and so is the button
// while the behaviour manager is switched off (spectating).
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

class AimBehaviour;

class ShootBehaviour : public Component {
public:
    // Switches the player to no weapon (slot 0).
    void SelectNullWeapon() { activeWeapon = 0; }
    int activeWeapon = 0;
    std::string aimButton = "Aim";
    Ref<AimBehaviour> aimBehaviour;  // none: the one on this object

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void Tick() override;

private:
    bool aimHeld_ = false;
};

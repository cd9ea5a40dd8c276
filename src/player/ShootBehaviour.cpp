#include "ShootBehaviour.h"

#include "AimBehaviour.h"
#include "BasicBehaviour.h"
#include "platform/input/Input.h"

void ShootBehaviour::VisitFields(FieldVisitor& v) {
    v("activeWeapon", activeWeapon, Between(0, 2));
    v("aimButton", aimButton);
    v("aimBehaviour", aimBehaviour);
}

void ShootBehaviour::OnCreate() {
    if (!aimBehaviour) aimBehaviour = GetComponent<AimBehaviour>();
}

void ShootBehaviour::Tick() {
    AimBehaviour* aim = aimBehaviour.Get();
    if (!aim) return;
    // With the behaviour manager switched off (spectating) the button is not the player's.
    const BasicBehaviour* manager = GetComponent<BasicBehaviour>();
    if (manager && !manager->IsActiveAndEnabled()) {
        if (aimHeld_) aim->SetAiming(false);
        aimHeld_ = false;
        return;
    }
    if (!aimHeld_ && Input::GetButtonDown(aimButton) && !Input::IsPointerCapturedByUi()) {
        aimHeld_ = true;
        aim->SetAiming(true);
    } else if (aimHeld_ && !Input::GetButton(aimButton)) {
        aimHeld_ = false;
        aim->SetAiming(false);
    }
}

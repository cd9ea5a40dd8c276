/*
 * Ties four HUD component classes to names in the type registry; whatever refers to a type by name
 * depends on these strings.
 */
#include "HudTypes.h"

#include "PickUpHUD.h"
#include "ToggleButton.h"
#include "WeaponHUD.h"
#include "WeaponHUDItem.h"
#include "platform/scene/Types.h"

void RegisterHudTypes() {
    Types::RegisterComponent<WeaponHUD>("WeaponHUD");
    Types::RegisterComponent<WeaponHUDItem>("WeaponHUDItem");
    Types::RegisterComponent<PickUpHUD>("PickUpHUD");
    Types::RegisterComponent<ToggleButton>("ToggleButton");
}

/*
 * Binds the menu component classes to the text names the type registry knows them by, in one
 * function that has to run before a component is looked up by such a name.
 */
#include "MenuTypes.h"

#include "menus/DemoSceneManagement.h"
#include "menus/DropDownByKey.h"
#include "menus/DropdownColor.h"
#include "menus/FPSunlock.h"
#include "menus/FadeUI.h"
#include "menus/HeadShotHUDFader.h"
#include "menus/Menu.h"
#include "menus/MenuCameraDrift.h"
#include "menus/MenuNavigation.h"
#include "menus/MessageRelay.h"
#include "menus/SettingsMenu.h"
#include "menus/SliderHandler.h"
#include "platform/scene/Types.h"

// A new menu component needs its include above and a line here. The names are plain strings, so
// the compiler does not notice when one stops matching its class.
void RegisterMenuTypes() {
    Types::RegisterComponent<FadeUI>("FadeUI");
    Types::RegisterComponent<DropdownColor>("DropdownColor");
    Types::RegisterComponent<DropDownByKey>("DropDownByKey");
    Types::RegisterComponent<SliderHandler>("SliderHandler");
    Types::RegisterComponent<DemoSceneManagement>("DemoSceneManagement");
    Types::RegisterComponent<HeadShotHUDFader>("HeadShotHUDFader");
    Types::RegisterComponent<Menu>("Menu");
    Types::RegisterComponent<SettingsMenu>("SettingsMenu");
    Types::RegisterComponent<FPSunlock>("FPSunlock");
    Types::RegisterComponent<MessageRelay>("MessageRelay");
    Types::RegisterComponent<MenuNavigation>("MenuNavigation");
    Types::RegisterComponent<MenuCameraDrift>("MenuCameraDrift");
}

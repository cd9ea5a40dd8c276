/*
 * Ties each UI component class to the text name it is registered under, in one run of calls that
 * keep no state here. The registry has to know these names before a scene that uses them is
 * loaded, so a new component needs its include and a line below.
 */
#include "UiTypes.h"

#include "platform/scene/Types.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/GroupOpacity.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiRect.h"

void RegisterUiTypes() {
    Types::RegisterComponent<Canvas>("Canvas");
    Types::RegisterComponent<UiRect>("UiRect");
    Types::RegisterComponent<Image>("Image");
    Types::RegisterComponent<Label>("Label");
    Types::RegisterComponent<Button>("Button");
    Types::RegisterComponent<Toggle>("Toggle");
    // ToggleGroup, like RectMask below, has no include named after it; its type comes in through
    // the other headers.
    Types::RegisterComponent<ToggleGroup>("ToggleGroup");
    Types::RegisterComponent<Slider>("Slider");
    Types::RegisterComponent<Dropdown>("Dropdown");
    Types::RegisterComponent<ScrollView>("ScrollView");
    Types::RegisterComponent<RectMask>("RectMask");
    Types::RegisterComponent<GroupOpacity>("GroupOpacity");
    Types::RegisterComponent<Joystick>("Joystick");
}

#pragma once
// Paints the group colours into a group dropdown: the swatch beside the
// caption (the dropdown's first child) takes the selected option's colour,
// and while the list is open each row's marker (its second child) takes the
// colour of the option it shows. Options 0, 1, 2 are red, green, blue; any
// other option is fully transparent.
//
// It recolours in the start hook and on every pointer click on the dropdown
// (after the dropdown has opened its list: put this component after the
// Dropdown on the object); scene data may also bind "OnDropDown" to the
// dropdown's value change, so the swatch follows a choice at once.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/ui/PointerEvent.h"

class Dropdown;

class DropdownColor : public Component, public IPointerHandler {
public:
    Ref<Dropdown> dropdown;
    Ref<SceneObject> dropdownList;  // the open list's content, found when needed

    static Color GroupColor(int option);
    void OnDropDown();

    void OnPointerClick(const PointerEvent&) override { OnDropDown(); }
    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override;
    void VisitFields(FieldVisitor& v) override;

protected:
    void OnStart() override { OnDropDown(); }
};

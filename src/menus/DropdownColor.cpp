/*
 * Colours a dropdown's swatch and, while its list is open, the row markers, both through
 * GroupColor so that a row and the swatch agree for the same option.
 */
#include "DropdownColor.h"

#include "platform/scene/SceneObject.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"

Color DropdownColor::GroupColor(int option) {
    switch (option) {
        case 0: return {1, 0, 0, 1};
        case 1: return {0, 1, 0, 1};
        case 2: return {0, 0, 1, 1};
        default: return {0, 0, 0, 0};
    }
}

void DropdownColor::OnDropDown() {
    Dropdown* d = dropdown.Get();
    if (!d) return;
    SceneObject& owner = d->Owner();
    // The open list: "Dropdown List" / viewport / content; row 0 is the
    // inactive item template, row r shows option r - 1.
    SceneObject* list = owner.FindChild("Dropdown List");
    // Each level is tested before its first child is taken, so a closed or empty list only skips
    // the rows.
    if (list && list->ActiveSelf() && list->ChildCount() > 0 && list->Child(0)->ChildCount() > 0) {
        SceneObject* content = list->Child(0)->Child(0);
        dropdownList.Reset(content);
        // Row 1 shows option 0, so rows 1 to 3 become red, green and blue, and a fourth would be
        // transparent.
        for (int r = 1; r < content->ChildCount(); ++r) {
            SceneObject* row = content->Child(r);
            if (row->ChildCount() < 2) continue;
            if (Image* marker = row->Child(1)->GetComponent<Image>()) marker->color = GroupColor(r - 1);
        }
    }
    // Runs with the list open or closed, so the swatch follows the current value either way.
    if (owner.ChildCount() > 0)
        if (Image* swatch = owner.Child(0)->GetComponent<Image>()) swatch->color = GroupColor(d->Value());
}

bool DropdownColor::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    if (name != "OnDropDown") return Component::ReceiveMessage(name, arg);
    OnDropDown();
    return true;
}

void DropdownColor::VisitFields(FieldVisitor& v) {
    v("dropdown", dropdown);
    v("dropdownList", dropdownList);
}

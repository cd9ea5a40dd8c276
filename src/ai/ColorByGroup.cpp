/*
 * Looks up the object's group when it starts and multiplies its material colours by that group's
 * factors.
 */
#include "ColorByGroup.h"

#include "GroupIdentity.h"
#include "platform/render/Tint.h"

Color ColorByGroup::Factors(int id) {
    switch (id) {
        case 0: return {1, 0, 0, 1};
        case 1: return {0, 1, 0, 1};
        case 2: return {0, 0, 1, 1};
        default: return {1, 1, 1, 1};
    }
}

void ColorByGroup::SetColor(int id) {
    if (Component* r = colorByGroup.Get()) MultiplyMaterialColors(*r, Factors(id));
}

void ColorByGroup::OnStart() {
    // Without a GroupIdentity on the same object, nothing is tinted.
    if (auto* identity = GetComponent<GroupIdentity>()) SetColor(identity->ID);
}

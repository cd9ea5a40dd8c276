/*
 * Stores a group number and passes it on as a tint.
 */
#include "GroupIdentity.h"

#include "ColorByGroup.h"

void GroupIdentity::SetID(int id) {
    ID = id;
    if (auto* tint = GetComponent<ColorByGroup>()) tint->SetColor(ID);
}

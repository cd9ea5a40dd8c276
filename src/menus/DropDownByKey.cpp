#include "DropDownByKey.h"

#include "platform/input/Input.h"
#include "platform/ui/Dropdown.h"
#include "player/WheelUse.h"

void DropDownByKey::Tick() {
    Dropdown* d = dropdown.Get();
    // A game key: while game time stands still (the pause menu) it waits.
    if (!d || key.empty() || WheelRoute::GameStopped() || !Input::GetKeyDown(key)) return;
    const int count = static_cast<int>(d->options.size());
    if (count == 0) return;
    d->SetValue((d->Value() + 1) % count);
}

void DropDownByKey::VisitFields(FieldVisitor& v) {
    v("key", key);
    v("dropdown", dropdown);
}

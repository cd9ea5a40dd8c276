/*
 * Compares the label with the selected entry's name every late tick and writes only on a
 * difference.
 */
#include "SelectedItemLabel.h"

#include "platform/ui/Label.h"
#include "spawner/ObjectSpawner.h"

void SelectedItemLabel::LateTick() {
    auto* label = GetComponent<Label>();
    ObjectSpawner* s = ObjectSpawner::Instance;
    if (!label || !s) return;
    // With nothing selected the name is empty, which blanks the label.
    const std::string& name = s->selectedObject ? s->selectedObject->Name : std::string();
    if (label->Text() != name) label->SetText(name);
}

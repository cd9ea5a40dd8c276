/*
 * Null-tolerant access to the widgets on scene objects: each function looks up the widget
 * component on the object it is given, and a null object or absent widget gives a default or does
 * nothing. Callers can therefore pass optional references unchecked.
 */
#include "SpawnerUi.h"

#include "platform/math/Color.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toggle.h"

namespace {
// Text returns a reference, so its fallback has to outlive the call; a temporary string would
// dangle.
const std::string kEmpty;
}

namespace spawner_ui {
int DropdownValue(SceneObject* o) {
    auto* d = o ? o->GetComponent<Dropdown>() : nullptr;
    // A result of 0 can mean either option 0 or no dropdown.
    return d ? d->Value() : 0;
}
void SetText(SceneObject* o, const std::string& t) {
    if (auto* l = o ? o->GetComponent<Label>() : nullptr) l->SetText(t);
}
const std::string& Text(SceneObject* o) {
    auto* l = o ? o->GetComponent<Label>() : nullptr;
    return l ? l->Text() : kEmpty;
}
void SetImageSprite(SceneObject* o, Sprite* s) {
    if (auto* i = o ? o->GetComponent<Image>() : nullptr) i->SetSprite(s);
}
Sprite* ImageSprite(SceneObject* o) {
    auto* i = o ? o->GetComponent<Image>() : nullptr;
    return i ? i->sprite.Get() : nullptr;
}
void SetImageColor(SceneObject* o, Color c) {
    if (auto* i = o ? o->GetComponent<Image>() : nullptr) i->color = c;
}
bool ToggleIsOn(SceneObject* o) {
    auto* t = o ? o->GetComponent<Toggle>() : nullptr;
    return t && t->IsOn();
}
}  // namespace spawner_ui

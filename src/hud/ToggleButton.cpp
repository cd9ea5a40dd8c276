#include "ToggleButton.h"

#include "platform/ui/Image.h"

void ToggleButton::VisitFields(FieldVisitor& v) {
    // The base's fields but its state (isToggled is the state here) and
    // group (a click here always flips); its check mark under another name.
    Selectable::VisitFields(v);
    v("graphic", graphic);
    v("isToggled", isToggled);
    v("checkMark", Toggle::graphic);
    v("onValueChanged", onValueChanged);
}

void ToggleButton::OnCreate() {
    Toggle::OnCreate();
    // The authored state becomes the base's without telling anyone: nothing changed yet.
    SetIsOnWithoutNotify(isToggled);
    AddListener([this](bool on) {
        isToggled = on;
        Recolour();
    });
    Recolour();
}

void ToggleButton::OnStart() { Recolour(); }

void ToggleButton::OnPointerClick(const PointerEvent& e) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    (void)e;
    SetIsOn(!IsOn());
}

void ToggleButton::Recolour() {
    if (Image* g = graphic.Get()) g->color = isToggled ? kOnColor : kOffColor;
}

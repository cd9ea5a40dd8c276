/*
 * Keeps a hover count, a pressed flag and one focus reference shared by the whole process, and
 * turns the state into a tint. Pointer events change only the state; the graphic takes its colour
 * at the next LateTick. Selecting one widget replaces the previous focus, and disabling the
 * focused one clears it.
 */
#include "Selectable.h"

#include "platform/scene/ProcessState.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/GroupOpacity.h"

namespace {
Ref<Selectable>& FocusSlot() {
    static Ref<Selectable> focus;
    static const bool reset = ProcessState::AddReset("ui.focus", [] { FocusSlot().Reset(); });
    (void)reset;
    return focus;
}
}  // namespace

void Selectable::VisitFields(FieldVisitor& v) {
    v("interactable", interactable);
    v("targetGraphic", targetGraphic);
    v("normalColor", normalColor);
    v("highlightedColor", highlightedColor);
    v("pressedColor", pressedColor);
    v("disabledColor", disabledColor);
}

void Selectable::OnCreate() {
    if (!targetGraphic) targetGraphic.Reset(GetComponent<Graphic>());
}

void Selectable::OnDisable() {
    hovered_ = 0;
    pressed_ = false;
    if (Graphic* g = targetGraphic.Get()) g->tint = Color::white();
    if (Selected()) ClearFocus();
}

void Selectable::LateTick() {
    if (Graphic* g = targetGraphic.Get()) g->tint = StateColor();
}

bool Selectable::IsInteractable() const { return interactable && GroupOpacity::AllowsInteraction(Owner()); }

void Selectable::Select() { FocusSlot().Reset(this); }
bool Selectable::Selected() const { return FocusSlot().Get() == this; }
Selectable* Selectable::Focused() { return FocusSlot().Get(); }
void Selectable::ClearFocus() { FocusSlot().Reset(); }

// The order is the precedence: a pressed widget keeps its pressed colour when the pointer slides
// off, until the release.
Color Selectable::StateColor() const {
    if (!IsInteractable()) return disabledColor;
    if (pressed_) return pressedColor;
    if (hovered_ > 0) return highlightedColor;
    return normalColor;
}

void Selectable::OnPointerDown(const PointerEvent&) {
    if (!IsInteractable()) return;
    pressed_ = true;
    Select();
}
void Selectable::OnPointerUp(const PointerEvent&) { pressed_ = false; }
// A count, not a flag: when the mouse and a finger are both over it, one leaving keeps it hovered.
void Selectable::OnPointerEnter(const PointerEvent&) { ++hovered_; }
void Selectable::OnPointerExit(const PointerEvent&) {
    // OnDisable zeroes the count while a pointer may still be over it, so a later exit must not
    // make it negative.
    if (hovered_ > 0) --hovered_;
}

#include "Button.h"

void Button::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    v("onClick", onClick);
}

void Button::Press() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    // A copy: a listener may add or clear listeners.
    auto listeners = listeners_;
    for (auto& f : listeners) f();
    InvokeUiCalls(onClick, {});
}

void Button::OnPointerClick(const PointerEvent&) { Press(); }

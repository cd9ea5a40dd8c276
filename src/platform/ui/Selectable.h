#pragma once
// The base of widgets the user operates (buttons, toggles, sliders,
// dropdowns): an interactable flag, a colour tint of the target graphic for
// the normal, hovered, pressed and disabled states, and input focus. The
// selectable last pressed by a pointer (or given focus by Select()) is the
// focused one; pressing on anything else takes the focus away.
// Not interactable (itself or through a group opacity above it) means it
// ignores pointers, though it still stops them reaching what lies beneath.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvent.h"

class Selectable : public Component, public IPointerHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // the graphic tinted; defaults to the first one on the object
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    void VisitFields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnDisable() override;
    void LateTick() override;

    bool IsInteractable() const;
    // Gives this selectable the input focus.
    void Select();
    bool Selected() const;
    bool IsHovered() const { return hovered_ > 0; }
    bool IsPressed() const { return pressed_; }
    // The focused selectable, or null; ClearFocus drops it.
    static Selectable* Focused();
    static void ClearFocus();

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnPointerEnter(const PointerEvent& e) override;
    void OnPointerExit(const PointerEvent& e) override;

    // The tint for the current state.
    Color StateColor() const;

private:
    int hovered_ = 0;  // pointers over it
    bool pressed_ = false;
};

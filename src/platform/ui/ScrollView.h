#pragma once
// A scroll view: a viewport that clips its content, and content that the
// pointer drags along the allowed axes, kept from leaving the viewport
// (content shorter than the viewport stays at its top / left edge). Slot
// lists put one child per slot under the content; the sibling order is the
// slot order. The viewport gets a RectMask, when it has none, each time the view is enabled.
#include "platform/scene/Object.h"
#include "platform/ui/PointerEvent.h"
#include "platform/scene/Component.h"

class UiRect;

class ScrollView : public Component, public IPointerHandler {
public:
    Ref<UiRect> content;
    Ref<UiRect> viewport;  // defaults to its own rectangle
    bool horizontal = false;
    bool vertical = true;

    void VisitFields(FieldVisitor& v) override;
    // Defaults the viewport and gives it a mask.
    void OnEnable() override;

    bool HandlesDrag() const override { return true; }
    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    bool HandlesScroll() const override { return true; }
    // One wheel notch scrolls by scrollSensitivity canvas units.
    void OnScroll(const PointerEvent& e) override;
    float scrollSensitivity = 30;
    // Moves the content by a distance in canvas units (y up), then clamps it.
    void ScrollBy(Vector2 delta);
    // Scrolls so the content's top-left corner is at the viewport's.
    void ScrollToStart();

private:
    void Clamp();
    Vector2 startContent_, startPointer_;
};

/*
 * Moves a content rectangle under a viewport by changing its anchoredPosition, in answer to drags,
 * wheel turns or calls. A drag works from the position saved when it began, while a wheel turn
 * adds to the current one; both end in Clamp, which compares the two rectangles in canvas units
 * and pushes the content back. Without content nothing moves, and without a viewport nothing is
 * clamped.
 */
#include "ScrollView.h"

#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GroupOpacity.h"
#include "platform/ui/UiRect.h"

void ScrollView::VisitFields(FieldVisitor& v) {
    v("content", content);
    v("viewport", viewport);
    v("horizontal", horizontal);
    v("vertical", vertical);
    v("scrollSensitivity", scrollSensitivity);
}

void ScrollView::OnEnable() {
    if (!viewport) viewport.Reset(GetComponent<UiRect>());
    if (UiRect* vp = viewport.Get(); vp && !vp->GetComponent<RectMask>()) vp->Owner().AddComponent<RectMask>();
}

void ScrollView::OnBeginDrag(const PointerEvent& e) {
    if (UiRect* c = content.Get()) startContent_ = c->anchoredPosition;
    // The press position, not the current one, so distance travelled before the drag threshold was
    // reached counts too.
    startPointer_ = e.pressPosition;
}

void ScrollView::OnDrag(const PointerEvent& e) {
    UiRect* c = content.Get();
    if (!c) return;
    Canvas* root = UiRect::RootCanvasOf(Owner());
    float s = root ? root->ScaleFactor() : 1.0f;
    // Pointer positions are in pixels and anchoredPosition in canvas units: at a scale factor of
    // 2, dragging 100 pixels moves the content by 50.
    Vector2 d = (e.position - startPointer_) / s;
    c->anchoredPosition = {horizontal ? startContent_.x + d.x : startContent_.x,
                           vertical ? startContent_.y + d.y : startContent_.y};
    Clamp();
}

void ScrollView::OnScroll(const PointerEvent& e) {
    // Turning the wheel away from the user shows what lies above: the content moves down.
    Vector2 d{-e.scroll.x * scrollSensitivity, -e.scroll.y * scrollSensitivity};
    if (!vertical && horizontal && d.x == 0) d.x = d.y;  // a plain wheel scrolls a sideways list
    ScrollBy(d);
}

void ScrollView::ScrollBy(Vector2 delta) {
    UiRect* c = content.Get();
    if (!c) return;
    if (horizontal) c->anchoredPosition.x += delta.x;
    if (vertical) c->anchoredPosition.y += delta.y;
    Clamp();
}

void ScrollView::ScrollToStart() {
    UiRect* c = content.Get();
    UiRect* v = viewport.Get();
    if (!c || !v) return;
    Rect cr = c->CanvasRect(), vr = v->CanvasRect();
    // The rectangle shifts one to one with anchoredPosition, so adding the gap between two edges
    // closes it, whatever the anchors and pivot.
    c->anchoredPosition.x += vr.x - cr.x;
    c->anchoredPosition.y += vr.yMax() - cr.yMax();
}

void ScrollView::Clamp() {
    UiRect* c = content.Get();
    UiRect* v = viewport.Get();
    if (!c || !v) return;
    Rect cr = c->CanvasRect(), vr = v->CanvasRect();
    // With a viewport from 0 to 100, content from -150 to 50 moves up by 50 and content from 20 to
    // 220 moves down by 20.
    if (vertical) {
        // Canvas y grows upwards: the top edge is yMax.
        if (cr.height <= vr.height) c->anchoredPosition.y += vr.yMax() - cr.yMax();
        else if (cr.yMax() < vr.yMax()) c->anchoredPosition.y += vr.yMax() - cr.yMax();
        else if (cr.y > vr.y) c->anchoredPosition.y += vr.y - cr.y;
    }
    if (horizontal) {
        if (cr.width <= vr.width) c->anchoredPosition.x += vr.x - cr.x;
        else if (cr.x > vr.x) c->anchoredPosition.x += vr.x - cr.x;
        else if (cr.xMax() < vr.xMax()) c->anchoredPosition.x += vr.xMax() - cr.xMax();
    }
}

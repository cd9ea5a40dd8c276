/*
 * Holds a value within a range and mirrors it in the anchors of a fill and a handle rectangle. The
 * setters all pass through Set, which clamps, stores, updates the anchors and then notifies. A
 * press or drag is first turned into a fraction of the track and enters through
 * SetNormalizedValue.
 */
#include "Slider.h"

#include <cmath>

#include "platform/render/Screen.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiRect.h"

void Slider::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    v("fillRect", fillRect);
    v("handleRect", handleRect);
    v("direction", direction);
    v("minValue", min_);
    v("maxValue", max_);
    v("wholeNumbers", whole_);
    v("value", value_);
    v("onValueChanged", onValueChanged);
}

void Slider::OnCreate() {
    Selectable::OnCreate();
    // A loaded value is brought into range silently; no listener or scene call runs at creation.
    value_ = Clamp(value_);
    UpdateVisuals();
}

float Slider::Clamp(float v) const {
    // std::clamp needs its limits in order, so a minimum above the maximum is swapped here; NaN
    // and infinity become the lower limit.
    float lo = std::min(min_, max_), hi = std::max(min_, max_);
    v = std::isfinite(v) ? std::clamp(v, lo, hi) : lo;
    if (whole_) v = std::round(v);
    return v;
}

void Slider::SetMinValue(float v) {
    min_ = v;
    Set(value_, true);
}
void Slider::SetMaxValue(float v) {
    // The current value is clamped again: lowering the maximum to 5 with the value at 8 sets 5 and
    // notifies.
    max_ = v;
    Set(value_, true);
}
void Slider::SetWholeNumbers(bool w) {
    whole_ = w;
    Set(value_, true);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
    v = Clamp(v);
    if (v == value_) {
        // The same value can still lie elsewhere after a range change: 5 sits at 0.5 in 0..10 but
        // at 0.25 in 0..20.
        UpdateVisuals();
        return;
    }
    value_ = v;
    UpdateVisuals();
    if (!notify) return;
    // A copy, because a listener may add or remove listeners while the loop runs.
    auto listeners = listeners_;
    for (auto& f : listeners) f(value_);
    InvokeUiCalls(onValueChanged, MessageArg(value_));
}

float Slider::NormalizedValue() const {
    // Equal limits would divide by zero below.
    if (max_ == min_) return 0;
    return Mathf::Clamp01((value_ - min_) / (max_ - min_));
}

void Slider::SetNormalizedValue(float n) { SetValue(min_ + (max_ - min_) * Mathf::Clamp01(n)); }

void Slider::UpdateVisuals() {
    float n = NormalizedValue();
    bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    // Measured from the left or bottom end: at a fraction of 0.25, RightToLeft gives 0.75, so the
    // fill spans 0.75 to 1 and the handle sits at 0.75.
    float a = reversed ? 1 - n : n;
    if (UiRect* f = fillRect.Get()) {
        if (vertical) {
            f->anchorMin = {0, reversed ? a : 0};
            f->anchorMax = {1, reversed ? 1 : a};
        } else {
            f->anchorMin = {reversed ? a : 0, 0};
            f->anchorMax = {reversed ? 1 : a, 1};
        }
    }
    if (UiRect* h = handleRect.Get()) {
        if (vertical) {
            h->anchorMin = {0, a};
            h->anchorMax = {1, a};
        } else {
            h->anchorMin = {a, 0};
            h->anchorMax = {a, 1};
        }
    }
}

void Slider::SetFromPointer(Vector2 p) {
    // The handle moves inside its parent's rectangle; without a handle the slider's own.
    const SceneObject* area = &Owner();
    // The fill's parent is tried second, before the slider's own object.
    if (UiRect* h = handleRect.Get(); h && h->Owner().Parent()) area = h->Owner().Parent();
    else if (UiRect* f = fillRect.Get(); f && f->Owner().Parent()) area = f->Owner().Parent();
    Rect r = UiRect::CanvasToScreen(*area, UiRect::ContentRectOf(*area));
    float y = static_cast<float>(Screen::Height()) - p.y;  // to top-left rows
    float n = 0;
    // Rows grow downwards here, so yMax is the bottom edge and BottomToTop measures up from it. A
    // pointer beyond the track gives a fraction outside 0..1, which SetNormalizedValue clamps; a
    // track without size gives 0.
    switch (direction) {
        case Direction::LeftToRight: n = r.width > 0 ? (p.x - r.x) / r.width : 0; break;
        case Direction::RightToLeft: n = r.width > 0 ? (r.xMax() - p.x) / r.width : 0; break;
        case Direction::BottomToTop: n = r.height > 0 ? (r.yMax() - y) / r.height : 0; break;
        case Direction::TopToBottom: n = r.height > 0 ? (y - r.y) / r.height : 0; break;
    }
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(const PointerEvent& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEvent& e) {
    if (IsInteractable()) SetFromPointer(e.position);
}

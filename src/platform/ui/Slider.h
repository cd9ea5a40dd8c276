#pragma once
// A slider between minValue and maxValue (whole numbers optional). Pressing
// or dragging on it sets the value from the pointer's place along it. The
// fill rectangle spans from the start to the value and the handle sits at
// the value (both by their anchors). Listeners and scene calls run once per
// change, never when the value is set to what it already is.
#include <functional>
#include <vector>

#include "platform/scene/Object.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiCall.h"

class UiRect;

class Slider : public Selectable {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
    Ref<UiRect> fillRect;
    Ref<UiRect> handleRect;
    Direction direction = Direction::LeftToRight;
    std::vector<UiCall> onValueChanged;

    void VisitFields(FieldVisitor& v) override;
    void OnCreate() override;

    float MinValue() const { return min_; }
    float MaxValue() const { return max_; }
    bool WholeNumbers() const { return whole_; }
    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetWholeNumbers(bool w);
    float Value() const { return value_; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // Value as a fraction of the range, 0..1.
    float NormalizedValue() const;
    void SetNormalizedValue(float n);
    void AddListener(std::function<void(float)> f) { listeners_.push_back(std::move(f)); }
    void RemoveAllListeners() { listeners_.clear(); }

    bool HandlesDrag() const override { return true; }
    float DragThreshold() const override { return 0; }
    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;

    void UpdateVisuals();

private:
    float Clamp(float v) const;
    void Set(float v, bool notify);
    void SetFromPointer(Vector2 p);
    float min_ = 0, max_ = 1, value_ = 0;
    bool whole_ = false;
    std::vector<std::function<void(float)>> listeners_;
};

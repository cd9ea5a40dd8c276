#pragma once
// A button: a click (press and release over it) runs its listeners, in the
// order added, then the calls bound in scene data. Nothing runs while it is
// not interactable.
#include <functional>
#include <vector>

#include "platform/ui/Selectable.h"
#include "platform/ui/UiCall.h"

class Button : public Selectable {
public:
    std::vector<UiCall> onClick;

    void VisitFields(FieldVisitor& v) override;
    void AddListener(std::function<void()> f) { listeners_.push_back(std::move(f)); }
    void RemoveAllListeners() { listeners_.clear(); }
    // Runs the click as a user would (nothing when not interactable or inactive).
    void Press();
    void OnPointerClick(const PointerEvent& e) override;

private:
    std::vector<std::function<void()>> listeners_;
};

#pragma once
// An on/off switch. A click flips it (inside a group that does not allow
// switching off, clicking the one that is on does nothing). Its graphic is
// shown only while on. Listeners and scene calls run once per change, never
// when set to the value it already has. Toggles of one group are mutually
// exclusive: turning one on turns the others off.
#include <functional>
#include <vector>

#include "platform/scene/Object.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiCall.h"

class ToggleGroup;

class Toggle : public Selectable {
public:
    Ref<Graphic> graphic;  // the check mark
    Ref<ToggleGroup> group;
    std::vector<UiCall> onValueChanged;

    void VisitFields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    bool IsOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void AddListener(std::function<void(bool)> f) { listeners_.push_back(std::move(f)); }
    void RemoveAllListeners() { listeners_.clear(); }
    void OnPointerClick(const PointerEvent& e) override;

private:
    void Set(bool on, bool notify);
    void ShowGraphic();
    bool isOn_ = true;
    std::vector<std::function<void(bool)>> listeners_;
};

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;
    void VisitFields(FieldVisitor& v) override { v("allowSwitchOff", allowSwitchOff); }

    // For Toggle: members register while enabled.
    void Register(Toggle* t);
    void Unregister(Toggle* t);
    // A member turned on: the others turn off.
    void NotifyOn(Toggle* t);
    bool AnyOn() const;
    const std::vector<Ref<Toggle>>& Members() const { return members_; }

private:
    std::vector<Ref<Toggle>> members_;
};

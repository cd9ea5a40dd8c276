/*
 * Keeps an on/off state, shows its graphic to match and tells listeners, while a group turns off
 * the other members. Clicks and setters meet in Set, which changes the state, then lets the group
 * act, then notifies. Toggles are in their group's list only between OnEnable and OnDisable, so
 * the group does not switch a disabled one off.
 */
#include "Toggle.h"

#include <algorithm>

void Toggle::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    v("isOn", isOn_);
    v("graphic", graphic);
    v("group", group);
    v("onValueChanged", onValueChanged);
}

void Toggle::OnCreate() {
    Selectable::OnCreate();
    ShowGraphic();
}

void Toggle::OnEnable() {
    // Joining while on turns off the members already registered, so the last to join stays on.
    if (ToggleGroup* g = group.Get()) {
        g->Register(this);
        // A second member switched on while joining leaves only the first on.
        if (isOn_) g->NotifyOn(this);
    }
    ShowGraphic();
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    if (ToggleGroup* g = group.Get()) g->Unregister(this);
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
    if (on == isOn_) return;
    ToggleGroup* g = group.Get();
    isOn_ = on;
    ShowGraphic();
    // The others turn off with their own notifications, even when this change is silent, and their
    // listeners already see this toggle on.
    if (on && g) g->NotifyOn(this);
    if (!notify) return;
    auto listeners = listeners_;
    for (auto& f : listeners) f(isOn_);
    InvokeUiCalls(onValueChanged, MessageArg(isOn_));
}

void Toggle::ShowGraphic() {
    if (Graphic* gr = graphic.Get()) gr->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(const PointerEvent&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    // In a group that must keep one on, clicking the one that is on does nothing.
    if (isOn_ && group && !group->allowSwitchOff) return;
    SetIsOn(!isOn_);
}

void ToggleGroup::Register(Toggle* t) {
    for (auto& m : members_)
        if (m.Get() == t) return;
    members_.emplace_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
    // Also sweeps out references to toggles that no longer exist.
    members_.erase(std::remove_if(members_.begin(), members_.end(),
                                  [&](const Ref<Toggle>& m) { return !m.Get() || m.Get() == t; }),
                   members_.end());
}

void ToggleGroup::NotifyOn(Toggle* t) {
    // A copy, because turning a member off runs its listeners, which may enable or disable toggles
    // and so change members_.
    auto members = members_;
    for (auto& m : members)
        if (Toggle* o = m.Get(); o && o != t && o->IsOn()) o->SetIsOn(false);
}

bool ToggleGroup::AnyOn() const {
    for (auto& m : members_)
        if (m.Get() && m->IsOn()) return true;
    return false;
}

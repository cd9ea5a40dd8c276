/*
 * Answers input queries by asking the current InputModule, looked up anew in each call, and falls
 * back to zero, false or a default value when there is none. The three button queries share one
 * search, ButtonTest, and differ only in the key test they hand it. On-screen buttons join that
 * search through a key name made from the button's name, which PressVirtualButton injects and
 * ButtonTest looks up. Finger subscriptions are the one state held here, in a table that lives
 * apart from the module.
 */
#include "Input.h"

#include <map>
#include <string>

#include "platform/input/InputModule.h"
#include "platform/log/Log.h"

namespace {
struct Handlers {
    // Ordered by id, and ids only grow, so handlers run in the order they subscribed.
    std::map<int, std::pair<bool, Input::FingerHandler>> list;  // id -> (down?, handler)
    // Ids start at 1 and are not reused after removal, so 0 can stand for no subscription and an
    // old id cannot remove a newer handler.
    int next = 1;
};
// Built on first use, so a subscription made while other statics are still being set up finds a
// ready table.
Handlers& H() {
    static Handlers h;
    return h;
}

// Changes ASCII letters only, whatever the locale; other bytes pass through as they are.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

void WarnUnknown(std::string_view name) {
    Log::WarningOnce("input.unknown." + std::string(name),
                     "input: no virtual axis or button is named \"" + std::string(name) + "\"; it reads as zero");
}

// Stops at the first key that passes; an empty list gives false.
template <class F>
bool AnyKeyOf(const InputModule& m, const std::vector<std::string>& keys, F test) {
    for (auto& k : keys)
        if (test(m, k)) return true;
    return false;
}

// The key an on-screen control holds for a virtual button (see PressVirtualButton).
std::string UiKey(std::string_view button) { return "ui button " + Lower(button); }

// Held / went-down / went-up for a virtual button (or the keys of an axis).
template <class F>
bool ButtonTest(std::string_view name, F test) {
    InputModule* m = InputModule::Current();
    if (!m) return false;
    // Buttons come before axes: when a name is both, the axis keys are never tried.
    if (const ButtonBinding* b = m->FindButton(name)) {
        if (AnyKeyOf(*m, b->keys, test)) return true;
        // Spares building the key string on idle frames. AnyWentUp is needed too: on the frame a
        // lone on-screen button is let go nothing is held, yet GetButtonUp must still see it.
        if (m->AnyHeld() || m->AnyWentUp()) {
            if (test(*m, UiKey(name))) return true;
        }
        // Several entries may share a name.
        for (auto& bb : m->Map().buttons)
            if (bb.name == name && &bb != b && AnyKeyOf(*m, bb.keys, test)) return true;
        return false;
    }
    if (m->FirstAxisBinding(name)) {
        // Both directions count, so with the default map "Horizontal" is held by "a" as well as by
        // "d". Only key lists are tested here, not how far a stick is pushed.
        for (auto& a : m->Map().axes)
            if (a.name == name && (AnyKeyOf(*m, a.positive, test) || AnyKeyOf(*m, a.negative, test))) return true;
        return false;
    }
    WarnUnknown(name);
    return false;
}
}  // namespace

float Input::GetAxis(std::string_view name) {
    InputModule* m = InputModule::Current();
    if (!m) return 0;
    float v = 0, raw = 0;
    if (!m->FindAxis(name, v, raw)) {
        // A button name reads as 1 while held and 0 otherwise. FindButton is asked first so that a
        // name which is neither gets the warning below.
        if (m->FindButton(name)) return GetButton(name) ? 1.0f : 0.0f;
        WarnUnknown(name);
        return 0;
    }
    return v;
}

float Input::GetAxisRaw(std::string_view name) {
    InputModule* m = InputModule::Current();
    if (!m) return 0;
    float v = 0, raw = 0;
    // Same lookup and same button fallback as GetAxis; only the value returned differs.
    if (!m->FindAxis(name, v, raw)) {
        if (m->FindButton(name)) return GetButton(name) ? 1.0f : 0.0f;
        WarnUnknown(name);
        return 0;
    }
    return raw;
}

bool Input::GetButton(std::string_view name) {
    return ButtonTest(name, [](const InputModule& m, const std::string& k) { return m.KeyHeld(k); });
}
bool Input::GetButtonDown(std::string_view name) {
    return ButtonTest(name, [](const InputModule& m, const std::string& k) { return m.KeyWentDown(k); });
}
bool Input::GetButtonUp(std::string_view name) {
    return ButtonTest(name, [](const InputModule& m, const std::string& k) { return m.KeyWentUp(k); });
}

void Input::PressVirtualButton(std::string_view name, bool down) {
    // "Fire" becomes the key "ui button fire". ButtonTest builds the same string, so the two must
    // keep using UiKey, and names that differ only in case share one key.
    if (InputModule* m = InputModule::Current()) m->Inject(InputEvent::Key(UiKey(name), down));
}

bool Input::GetKey(std::string_view key) {
    InputModule* m = InputModule::Current();
    // Events carry lower-case key names, so lowering the query lets "Escape" match "escape".
    return m && m->KeyHeld(Lower(key));
}
bool Input::GetKeyDown(std::string_view key) {
    InputModule* m = InputModule::Current();
    return m && m->KeyWentDown(Lower(key));
}
bool Input::GetKeyUp(std::string_view key) {
    InputModule* m = InputModule::Current();
    return m && m->KeyWentUp(Lower(key));
}
// Mouse buttons are looked up as ordinary keys, so button 0 is "mouse 0", the same name the button
// bindings use.
bool Input::GetMouseButton(int b) { return GetKey("mouse " + std::to_string(b)); }
bool Input::GetMouseButtonDown(int b) { return GetKeyDown("mouse " + std::to_string(b)); }
bool Input::GetMouseButtonUp(int b) { return GetKeyUp("mouse " + std::to_string(b)); }
bool Input::AnyKey() {
    InputModule* m = InputModule::Current();
    return m && m->AnyHeld();
}
bool Input::AnyKeyDown() {
    InputModule* m = InputModule::Current();
    return m && m->AnyWentDown();
}

Vector2 Input::MousePosition() {
    InputModule* m = InputModule::Current();
    return m ? m->MousePosition() : Vector2{};
}
Vector2 Input::MouseDelta() {
    InputModule* m = InputModule::Current();
    return m ? m->MouseDelta() : Vector2{};
}
Vector2 Input::MouseScrollDelta() {
    InputModule* m = InputModule::Current();
    return m ? m->Wheel() : Vector2{};
}

int Input::TouchCount() {
    InputModule* m = InputModule::Current();
    return m ? static_cast<int>(m->Touches().size()) : 0;
}
Touch Input::GetTouch(int index) {
    InputModule* m = InputModule::Current();
    // The default Touch has phase Began, so a caller cannot tell a bad index by the phase and
    // should check TouchCount first.
    if (!m || index < 0 || index >= static_cast<int>(m->Touches().size())) return {};
    return m->Touches()[index];
}
void Input::SetMouseActsAsFinger(bool on) {
    if (InputModule* m = InputModule::Current()) m->mouseActsAsFinger = on;
}
bool Input::MouseActsAsFinger() {
    InputModule* m = InputModule::Current();
    return m && m->mouseActsAsFinger;
}

bool Input::HasTouchScreen() {
    InputModule* m = InputModule::Current();
    return m && m->touchScreen;
}

bool Input::IsPointerCapturedByUi(int pointerId) {
    InputModule* m = InputModule::Current();
    if (!m) return false;
    if (m->PointerCaptured(pointerId)) return true;
    // While the mouse plays a finger, the UI may hold the press under that finger's id instead of
    // the mouse's, so both are asked. A negative id means there is no such finger to ask about.
    return pointerId == kMousePointer && m->mouseActsAsFinger && m->LastMouseFinger() >= 0 && m->PointerCaptured(m->LastMouseFinger());
}

int Input::OnFingerDown(FingerHandler h) {
    int id = H().next++;
    // The flag picks the event: true for finger down, false for finger up. Both kinds share one
    // table and one id sequence, so RemoveFingerHandler needs only the id.
    H().list[id] = {true, std::move(h)};
    return id;
}
int Input::OnFingerUp(FingerHandler h) {
    int id = H().next++;
    H().list[id] = {false, std::move(h)};
    return id;
}
// Erasing an id that is not in the table does nothing, so removing twice is harmless.
void Input::RemoveFingerHandler(int id) { H().list.erase(id); }

void Input::DispatchFinger(bool down, const Touch& t, int index) {
    // A copy: a handler may subscribe or unsubscribe while we call.
    auto list = H().list;
    // The live table is checked again before each call, so a handler removed by an earlier one in
    // this pass is skipped. One added during the pass is not in the copy and waits for the next
    // event. The copy also keeps a handler's function alive while it removes itself.
    for (auto& [id, entry] : list)
        if (entry.first == down && H().list.count(id)) entry.second(t, index);
}

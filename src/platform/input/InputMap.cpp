/*
 * Builds the tables that tie virtual axis and button names to keys, the mouse, the wheel and
 * gamepad axes, from a built-in set or from JSON text. Load reads a file and hands its text to
 * Parse; if either step fails it logs the reason and returns Defaults. Parse works on a map of its
 * own and gives it out only when every entry has passed, so a bad file never yields half a map.
 * The helpers above them check single values and name the exact spot, such as axes[2].gravity, in
 * the error.
 */
#include "InputMap.h"

#include <cfloat>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/log/Log.h"
#include "platform/scene/JsonFields.h"

namespace {
// A number member checked after narrowing to the binding's type: a float
// must be finite as a float, a whole number must be whole and fit an int.
bool ReadNumber(const nlohmann::json& a, const char* key, float& out, const std::string& at, std::string& error) {
    auto it = a.find(key);
    // A missing member is not an error: out keeps the value it came with, which is the binding's
    // default.
    if (it == a.end()) return true;
    // Checked as a double before narrowing: 1e39 is a valid double but too large for a float, so
    // it is refused. The negated <= also refuses NaN, for which every comparison is false.
    if (!it->is_number() || !(std::fabs(it->get<double>()) <= FLT_MAX)) {
        error = at + "." + key + ": must be a number a float can hold, not " + it->dump();
        return false;
    }
    out = static_cast<float>(it->get<double>());
    return true;
}
bool ReadNumber(const nlohmann::json& a, const char* key, int& out, const std::string& at, std::string& error) {
    auto it = a.find(key);
    if (it == a.end()) return true;
    // A value that is no number becomes 0.5, which fails the whole-number test below, so one
    // message serves both cases.
    double d = it->is_number() ? it->get<double>() : 0.5;
    // 2.0 passes and 2.5 does not. The range test must come before the cast, because converting a
    // double outside int's range is undefined.
    if (std::floor(d) != d || !(d >= -2147483648.0 && d <= 2147483647.0)) {
        error = at + "." + key + ": must be a whole number, not " + it->dump();
        return false;
    }
    out = static_cast<int>(d);
    return true;
}

// Makes an axis driven by keys; the members not set here, source among them, keep AxisBinding's
// defaults.
AxisBinding Keys(std::string name, std::vector<std::string> pos, std::vector<std::string> neg, float gravity = 3,
                 float sensitivity = 3) {
    AxisBinding a;
    a.name = std::move(name);
    a.positive = std::move(pos);
    a.negative = std::move(neg);
    a.gravity = gravity;
    a.sensitivity = sensitivity;
    return a;
}
// Makes an axis driven by a device. The axis number follows InputEvent::Axis (0 and 1 for the left
// stick, 2 and 3 for the right) and has a meaning only for a gamepad source.
AxisBinding Source(std::string name, AxisBinding::Source s, float scale, int axis = 0, bool invert = false,
                   float dead = 0.001f) {
    AxisBinding a;
    a.name = std::move(name);
    a.source = s;
    a.scale = scale;
    a.gamepadAxis = axis;
    a.invert = invert;
    a.dead = dead;
    return a;
}

// These strings are the spelling used in the JSON. ParseSource compares against them, so changing
// one here changes what files must say.
const char* SourceName(AxisBinding::Source s) {
    switch (s) {
        case AxisBinding::Source::Keys: return "keys";
        case AxisBinding::Source::MouseX: return "mouse x";
        case AxisBinding::Source::MouseY: return "mouse y";
        case AxisBinding::Source::Wheel: return "wheel";
        case AxisBinding::Source::Gamepad: return "gamepad";
    }
    return "keys";
}

bool ParseSource(const std::string& s, AxisBinding::Source& out) {
    // A new source has to be added to this list as well as to SourceName, or Parse will reject it
    // as unknown. The match is exact, so "Mouse X" is not accepted for "mouse x".
    for (auto v : {AxisBinding::Source::Keys, AxisBinding::Source::MouseX, AxisBinding::Source::MouseY,
                   AxisBinding::Source::Wheel, AxisBinding::Source::Gamepad})
        if (s == SourceName(v)) {
            out = v;
            return true;
        }
    return false;
}

bool StringList(const nlohmann::json& j, std::vector<std::string>& out) {
    if (!j.is_array()) return false;
    // The list read replaces what was there, and an empty array is valid. If a later element is
    // not a string, out is left partly filled, which does no harm in Parse because it then drops
    // the whole map.
    out.clear();
    for (auto& e : j) {
        if (!e.is_string()) return false;
        out.push_back(e.get<std::string>());
    }
    return true;
}
}  // namespace

InputMap InputMap::Defaults() {
    using S = AxisBinding::Source;
    InputMap m;
    // A name may appear more than once, one entry per source: "Horizontal" has one for keys and
    // one for the left stick. The gamepad entries pass a dead value of 0.19, while the mouse and
    // wheel entries keep the helper's 0.001.
    m.axes = {
        Keys("Horizontal", {"d", "right", "joystick dpad right"}, {"a", "left", "joystick dpad left"}),
        Source("Horizontal", S::Gamepad, 1, 0, false, 0.19f),
        Keys("Vertical", {"w", "up", "joystick dpad up"}, {"s", "down", "joystick dpad down"}),
        // The stick reports y downwards; forward on the stick is positive here.
        Source("Vertical", S::Gamepad, 1, 1, true, 0.19f),
        Source("Mouse X", S::MouseX, 0.1f),
        Source("Mouse X", S::Gamepad, 1, 2, false, 0.19f),
        Source("Mouse Y", S::MouseY, 0.1f),
        Source("Mouse Y", S::Gamepad, 1, 3, true, 0.19f),
        // The right stick alone, for looking while the game reads no mouse.
        Source("Look X", S::Gamepad, 1, 2, false, 0.19f),
        Source("Look Y", S::Gamepad, 1, 3, true, 0.19f),
        // The left stick and the direction pad alone, which move the
        // on-screen stick in touch mode.
        Source("Move X", S::Gamepad, 1, 0, false, 0.19f),
        Keys("Move X", {"joystick dpad right"}, {"joystick dpad left"}),
        Source("Move Y", S::Gamepad, 1, 1, true, 0.19f),
        Keys("Move Y", {"joystick dpad up"}, {"joystick dpad down"}),
        Source("Mouse ScrollWheel", S::Wheel, 0.1f),
        // Cycles the weapon slots: the wheel, a number key, or the pad's Y.
        Source("Change", S::Wheel, 1),
        Keys("Change", {"1", "2", "3", "joystick button 3"}, {}, 1000, 1000),
    };
    // One key may serve several buttons: "escape" is in both Cancel and Pause, and "joystick
    // button 0" in both Jump and Submit. Mouse buttons and gamepad triggers are listed by key name
    // like the rest.
    m.buttons = {
        {"Jump", {"space", "joystick button 0"}},
        {"Sprint", {"left shift", "joystick button 8"}},
        {"Aim Shoulder", {"q", "tab", "joystick button 9"}},
        {"Interact", {"e", "joystick button 2"}},
        {"Drop", {"g", "x", "joystick button 1"}},
        {"Fire", {"mouse 0", "joystick right trigger", "joystick button 5"}},
        {"Aim", {"mouse 1", "joystick left trigger", "joystick button 4"}},
        // The remover or freeze tool on what the screen centre aims at (the
        // on-screen use button holds it too).
        {"Use", {"joystick button 6"}},
        {"Submit", {"return", "joystick button 0"}},
        {"Cancel", {"escape", "joystick button 1"}},
        {"Pause", {"escape", "joystick button 7"}},
    };
    return m;
}

bool InputMap::Parse(const std::string& text, InputMap& out, std::string& error) {
    nlohmann::json j;
    if (!ParseJsonText(text, j, error)) return false;
    if (!j.is_object()) {
        error = "the top level must be an object with \"axes\" and \"buttons\"";
        return false;
    }
    // Starts empty, not from Defaults: a file without "buttons" gives a map with no buttons, and
    // {} parses to an empty map without an error.
    InputMap m;
    if (j.contains("axes")) {
        if (!j["axes"].is_array()) {
            error = "axes: must be an array";
            return false;
        }
        for (size_t i = 0; i < j["axes"].size(); ++i) {
            const auto& a = j["axes"][i];
            std::string at = "axes[" + std::to_string(i) + "]";
            // The order matters: a is const, and indexing a const object by a key it lacks is not
            // allowed, so contains must come before a["name"].
            if (!a.is_object() || !a.contains("name") || !a["name"].is_string()) {
                error = at + ": needs a \"name\" string";
                return false;
            }
            AxisBinding b;
            b.name = a["name"].get<std::string>();
            // The JSON getters throw on a wrong type, for example "source": 5 or "snap": "yes".
            // Catching here turns that into an ordinary error that names the entry.
            try {
                if (a.contains("source") && !ParseSource(a["source"].get<std::string>(), b.source)) {
                    error = at + ".source: unknown source \"" + a["source"].get<std::string>() +
                            "\" (keys, mouse x, mouse y, wheel, gamepad)";
                    return false;
                }
                if (a.contains("positive") && !StringList(a["positive"], b.positive)) {
                    error = at + ".positive: must be a list of key names";
                    return false;
                }
                if (a.contains("negative") && !StringList(a["negative"], b.negative)) {
                    error = at + ".negative: must be a list of key names";
                    return false;
                }
                // ReadNumber has already written the message with the field's path, so nothing is
                // added on failure. The || chain stops at the first bad field, which is the one
                // reported.
                if (!ReadNumber(a, "gravity", b.gravity, at, error) ||
                    !ReadNumber(a, "sensitivity", b.sensitivity, at, error) ||
                    !ReadNumber(a, "dead", b.dead, at, error) || !ReadNumber(a, "scale", b.scale, at, error) ||
                    !ReadNumber(a, "axis", b.gamepadAxis, at, error))
                    return false;
                b.snap = a.value("snap", b.snap);
                b.invert = a.value("invert", b.invert);
            } catch (const std::exception& e) {
                error = at + ": " + e.what();
                return false;
            }
            // The range covers the six values of InputEvent::Axis and is checked whatever the
            // source, so a keys entry with "axis": 6 is refused too.
            if (b.gamepadAxis < 0 || b.gamepadAxis > 5) {
                error = at + ".axis: must be 0..5";
                return false;
            }
            m.axes.push_back(std::move(b));
        }
    }
    if (j.contains("buttons")) {
        if (!j["buttons"].is_array()) {
            error = "buttons: must be an array";
            return false;
        }
        for (size_t i = 0; i < j["buttons"].size(); ++i) {
            const auto& b = j["buttons"][i];
            std::string at = "buttons[" + std::to_string(i) + "]";
            ButtonBinding bb;
            if (!b.is_object() || !b.contains("name") || !b["name"].is_string()) {
                error = at + ": needs a \"name\" string";
                return false;
            }
            bb.name = b["name"].get<std::string>();
            // Unlike the key lists of an axis, "keys" is required here. An empty list is accepted
            // and makes a button that only an on-screen control can hold.
            if (!b.contains("keys") || !StringList(b["keys"], bb.keys)) {
                error = at + ".keys: must be a list of key names";
                return false;
            }
            // Entries that repeat a name are kept apart, not merged; the button queries in Input
            // try the keys of each.
            m.buttons.push_back(std::move(bb));
        }
    }
    // The only place out is written, so a failed parse leaves the caller's map as it was.
    out = std::move(m);
    return true;
}

// Replaces the built-in map completely when the file is good, so bindings the file leaves out are
// gone rather than filled in from Defaults.
InputMap InputMap::Load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        Log::Error("input: cannot read " + file.string() + "; using the built-in axes and buttons");
        return Defaults();
    }
    std::stringstream s;
    s << in.rdbuf();
    InputMap m;
    std::string error;
    // One bad entry gives up the whole file. Parse knows only the text, so the file name is put in
    // front of its message here.
    if (!Parse(s.str(), m, error)) {
        Log::Error("input: " + file.string() + ": " + error + "; using the built-in axes and buttons");
        return Defaults();
    }
    return m;
}

#pragma once
// The virtual axes and buttons: which keys, mouse motions and gamepad sticks
// feed each name. Read from assets/input.json; the built-in defaults are used
// when the file is missing or broken (an error naming the file is logged).
//
// File format:
//   {
//     "axes": [
//       {"name": "Horizontal", "source": "keys", "positive": ["d", "right"], "negative": ["a", "left"],
//        "gravity": 3, "sensitivity": 3, "snap": true},
//       {"name": "Horizontal", "source": "gamepad", "axis": 0, "dead": 0.19},
//       {"name": "Mouse X", "source": "mouse x", "scale": 0.1},
//       {"name": "Mouse ScrollWheel", "source": "wheel", "scale": 0.1}
//     ],
//     "buttons": [ {"name": "Jump", "keys": ["space", "joystick button 0"]} ]
//   }
// Several entries may share a name: the axis reads the entry of largest
// magnitude. Sources: "keys" (smoothed: moves towards the pressed direction
// at `sensitivity` units per second and back to 0 at `gravity`; `snap` jumps
// to 0 first when the opposite key is pressed), "mouse x" / "mouse y"
// (pointer motion this frame in pixels x `scale`, y upwards), "wheel"
// (notches this frame x `scale`), "gamepad" (stick or trigger `axis` 0..5,
// values inside `dead` read 0). `invert` negates an entry. Key names are
// lower case: letters, digits, "space", "left shift", "tab", "escape",
// "return", "up", "down", "left", "right", "mouse 0".."mouse 2",
// "joystick button 0".."joystick button 9", "joystick left trigger",
// "joystick right trigger", "joystick dpad up" / "down" / "left" / "right".
#include <filesystem>
#include <string>
#include <vector>

struct AxisBinding {
    enum class Source { Keys, MouseX, MouseY, Wheel, Gamepad };
    std::string name;
    Source source = Source::Keys;
    std::vector<std::string> positive, negative;
    float gravity = 3, sensitivity = 3, dead = 0.001f, scale = 1;
    bool snap = true, invert = false;
    int gamepadAxis = 0;
};

struct ButtonBinding {
    std::string name;
    std::vector<std::string> keys;
};

struct InputMap {
    std::vector<AxisBinding> axes;
    std::vector<ButtonBinding> buttons;

    // The map the game is built for (what assets/input.json holds too).
    static InputMap Defaults();
    // Parses the JSON text; false with `error` naming the JSON path on bad content.
    static bool Parse(const std::string& text, InputMap& out, std::string& error);
    // Reads the file; a missing or broken file logs an error naming it and
    // returns the defaults (bad-data tier).
    static InputMap Load(const std::filesystem::path& file);
};

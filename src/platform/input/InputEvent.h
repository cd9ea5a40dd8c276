#pragma once
// One raw input event, as the window loop translates it from the device or
// as a test or scenario injects it. Events are queued and applied at the
// start of the next frame (phase 1), in the order they arrived.
//
// Positions are window pixels with the origin at the top-left corner, as the
// window delivers them; the Input facade reports them with the origin at the
// bottom-left corner and y growing upwards.
#include <string>

#include "platform/math/Vector2.h"

struct InputEvent {
    enum class Kind {
        KeyDown,
        KeyUp,
        MouseMove,
        MouseButtonDown,
        MouseButtonUp,
        MouseWheel,
        FingerDown,
        FingerMove,
        FingerUp,
        GamepadAxis,
        GamepadButtonDown,
        GamepadButtonUp,
    };
    // Gamepad axes: sticks in [-1, 1] with y positive downwards (as the
    // device reports), triggers in [0, 1].
    enum Axis { LeftX = 0, LeftY = 1, RightX = 2, RightY = 3, LeftTrigger = 4, RightTrigger = 5 };

    Kind kind = Kind::KeyDown;
    std::string key;     // KeyDown/KeyUp: key name, lower case ("w", "space", "left shift", "escape")
    int button = 0;      // mouse: 0 left, 1 right, 2 middle; gamepad: "joystick button N" numbering
    int finger = 0;      // finger id, stable from down to up
    Vector2 position;    // mouse and finger events: window pixels, top-left origin
    Vector2 wheel;       // MouseWheel: notches, y positive away from the user
    int axis = 0;        // GamepadAxis: one of Axis
    float value = 0;     // GamepadAxis value

    static InputEvent KeyDown(std::string name) { return Key(std::move(name), true); }
    static InputEvent KeyUp(std::string name) { return Key(std::move(name), false); }
    static InputEvent Key(std::string name, bool down) {
        InputEvent e;
        e.kind = down ? Kind::KeyDown : Kind::KeyUp;
        e.key = std::move(name);
        return e;
    }
    static InputEvent MouseMove(Vector2 p) {
        InputEvent e;
        e.kind = Kind::MouseMove;
        e.position = p;
        return e;
    }
    static InputEvent MouseButton(int button, bool down, Vector2 p) {
        InputEvent e;
        e.kind = down ? Kind::MouseButtonDown : Kind::MouseButtonUp;
        e.button = button;
        e.position = p;
        return e;
    }
    static InputEvent MouseWheel(float notchesY, float notchesX = 0) {
        InputEvent e;
        e.kind = Kind::MouseWheel;
        e.wheel = {notchesX, notchesY};
        return e;
    }
    static InputEvent Finger(Kind kind, int finger, Vector2 p) {
        InputEvent e;
        e.kind = kind;
        e.finger = finger;
        e.position = p;
        return e;
    }
    static InputEvent FingerDown(int finger, Vector2 p) { return Finger(Kind::FingerDown, finger, p); }
    static InputEvent FingerMove(int finger, Vector2 p) { return Finger(Kind::FingerMove, finger, p); }
    static InputEvent FingerUp(int finger, Vector2 p) { return Finger(Kind::FingerUp, finger, p); }
    static InputEvent GamepadAxis(int axis, float value) {
        InputEvent e;
        e.kind = Kind::GamepadAxis;
        e.axis = axis;
        e.value = value;
        return e;
    }
    static InputEvent GamepadButton(int button, bool down) {
        InputEvent e;
        e.kind = down ? Kind::GamepadButtonDown : Kind::GamepadButtonUp;
        e.button = button;
        return e;
    }
};

#pragma once
// The static input facade game code reads: virtual axes and buttons, keys by
// name, the mouse and the fingers on the screen. It reads the state that the
// running InputModule applied at the start of this frame; without one every
// query reads as nothing pressed and zero.
//
// "Down" and "Up" queries are true for exactly the one frame in which the
// change was applied. Unknown axis or button names log one warning per name
// and read as zero / false (bad-data tier).
//
// Positions are screen pixels with the origin at the bottom-left corner and
// y growing upwards.
#include <functional>
#include <string_view>

#include "platform/math/Vector2.h"

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int fingerId = 0;
    Vector2 position;       // pixels, bottom-left origin
    Vector2 deltaPosition;  // movement since the last frame, pixels, y up
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // Smoothed virtual axis in [-1, 1] (mouse and wheel axes are unbounded).
    static float GetAxis(std::string_view name);
    // The same without smoothing: key axes read -1, 0 or 1.
    static float GetAxisRaw(std::string_view name);
    // Virtual buttons (an axis name also works: held while any of its keys is).
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);
    // An on-screen control holds a virtual button down (down true) or lets it
    // go, as a key of its own that is bound to that name only. Like a key it
    // takes effect with the next frame's input, so GetButtonDown and
    // GetButtonUp see it for exactly one frame. Needs an input module
    // (without one nothing happens).
    static void PressVirtualButton(std::string_view name, bool down);

    // Keys by name ("w", "escape", "left shift", "mouse 0", "joystick button 7").
    static bool GetKey(std::string_view key);
    static bool GetKeyDown(std::string_view key);
    static bool GetKeyUp(std::string_view key);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static bool AnyKey();
    static bool AnyKeyDown();

    static Vector2 MousePosition();
    // Mouse motion this frame in pixels (y up) and wheel notches this frame.
    static Vector2 MouseDelta();
    static Vector2 MouseScrollDelta();

    // Fingers on the screen this frame, in the order they went down. A finger
    // that lifted stays one frame with phase Ended.
    static int TouchCount();
    // Finger i (0 <= i < TouchCount()); a default Touch outside that range.
    static Touch GetTouch(int index);
    // When on, the left mouse button acts as a finger (desktop testing of
    // touch controls) and the UI takes it as that finger only.
    static void SetMouseActsAsFinger(bool on);
    static bool MouseActsAsFinger();
    // Whether the device has a touch screen (a windowed run asks the system
    // when its input module is made; headless runs have none).
    static bool HasTouchScreen();

    // The pointer id of the mouse (fingers use their finger ids).
    static constexpr int kMousePointer = -1;
    // True while a press of this pointer belongs to the UI: from the frame it
    // went down on a widget through the frame it was let go, whatever that
    // widget did meanwhile (closed, hid or destroyed itself). Whatever acts on
    // the world from a click or a touch (spawning, aiming, looking) asks this
    // one question and leaves such a press alone, its release included. For
    // kMousePointer it also answers for the finger that the mouse plays while
    // MouseActsAsFinger is on. False without an input module or a UI.
    static bool IsPointerCapturedByUi(int pointerId = kMousePointer);

    // Finger-down and finger-up events, delivered while the frame's input is
    // applied, with the finger and its index in the touch list. Returns an id
    // for RemoveFingerHandler; subscribers remove themselves when destroyed.
    using FingerHandler = std::function<void(const Touch&, int index)>;
    static int OnFingerDown(FingerHandler h);
    static int OnFingerUp(FingerHandler h);
    static void RemoveFingerHandler(int id);

    // For InputModule.
    static void DispatchFinger(bool down, const Touch& t, int index);
};

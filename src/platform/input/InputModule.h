#pragma once
// The input module: keeps the keyboard, mouse, finger and gamepad state and
// the virtual axes, and applies queued events in phase 1 of each frame
// (PollInput). Windowed runs subscribe to the window's event stream and open
// game controllers as they are plugged in; tests and scenarios Inject events.
// Add it before the UI module, which reads the pointer state it applies:
//   engine.AddModule(std::make_unique<InputModule>());              // headless
//   engine.AddModule(InputModule::Windowed());                       // with a window
// One module at a time is the current one the Input facade reads.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/InputEvent.h"
#include "platform/input/InputMap.h"
#include "platform/scene/EngineModule.h"

class InputModule : public EngineModule {
public:
    // Reads the map from `<engine assets>/input.json` when the engine exists,
    // else from "assets/input.json"; defaults when the file is unusable.
    InputModule();
    explicit InputModule(InputMap map);
    ~InputModule() override;
    // A module fed by the window's SDL events, with game controllers.
    static std::unique_ptr<InputModule> Windowed();
    static InputModule* Current();

    const char* ModuleName() const override { return "input"; }
    void PollInput() override;

    // Queues an event for the next frame's PollInput.
    void Inject(const InputEvent& e);
    // Queues an event that came from the device (the window's SDL stream).
    // Device events of a frame are applied after the injected ones, in the
    // order they arrived; they are what a run's recording keeps.
    void InjectFromDevice(const InputEvent& e);
    // Sees, and may replace, the device events of each frame just before
    // they are applied (once per PollInput, also when there are none): a
    // recorder copies them, a replayer puts the recorded ones in their place.
    // Null removes it.
    using DeviceTap = std::function<void(std::vector<InputEvent>& deviceEvents)>;
    void SetDeviceTap(DeviceTap tap) { deviceTap_ = std::move(tap); }
    // Queues the release of every gamepad stick, trigger and button (a pad
    // pulled out sends none of its own, and its last push would stay held).
    void ReleaseGamepad();
    const InputMap& Map() const { return map_; }
    void SetMap(InputMap map);

    // ---- state read by the Input facade ----
    bool KeyHeld(const std::string& key) const { return held_.count(key) > 0; }
    bool KeyWentDown(const std::string& key) const { return wentDown_.count(key) > 0; }
    bool KeyWentUp(const std::string& key) const { return wentUp_.count(key) > 0; }
    bool AnyHeld() const { return !held_.empty(); }
    bool AnyWentDown() const { return !wentDown_.empty(); }
    bool AnyWentUp() const { return !wentUp_.empty(); }
    // Null when no axis or button has the name.
    bool FindAxis(std::string_view name, float& value, float& raw) const;
    const ButtonBinding* FindButton(std::string_view name) const;
    const AxisBinding* FirstAxisBinding(std::string_view name) const;
    Vector2 MousePosition() const { return mouse_; }
    Vector2 MouseDelta() const { return mouseDelta_; }
    Vector2 Wheel() const { return wheel_; }
    const std::vector<Touch>& Touches() const { return touches_; }
    bool mouseActsAsFinger = false;
    bool touchScreen = false;  // the device has a touch screen (Input::HasTouchScreen)
    // The finger the left mouse button plays while mouseActsAsFinger is on:
    // the one it holds now, else the one it let go of last (so a release
    // frame still knows whose press it was); -1 when it never played one.
    int LastMouseFinger() const { return mouseFinger_ >= 0 ? mouseFinger_ : lastMouseFinger_; }

    // ---- pointers the UI holds ----
    // The UI module marks, every frame after this module polled, each
    // pointer (PointerEvent's ids: -1 the mouse, else a finger id) whose press
    // began on a widget, from the frame of that press through the frame of
    // its release. Polling forgets every mark, so nothing stays captured
    // without a UI module that renews it.
    void SetPointerCaptured(int pointerId) { captured_.insert(pointerId); }
    bool PointerCaptured(int pointerId) const { return captured_.count(pointerId) > 0; }

private:
    struct Impl;
    void Apply(const InputEvent& e);
    void Press(const std::string& key, bool down);
    void FingerDown(int id, Vector2 windowPos);
    void FingerMove(int id, Vector2 windowPos);
    void FingerUp(int id, Vector2 windowPos);
    void UpdateAxes(float dt);
    Vector2 ToScreen(Vector2 windowPos) const;

    InputMap map_;
    void ReleaseGamepadInto(std::vector<InputEvent>& queue);
    std::vector<InputEvent> queue_;
    std::vector<InputEvent> deviceQueue_;
    DeviceTap deviceTap_;
    std::set<std::string> held_, wentDown_, wentUp_;
    Vector2 mouse_, mouseDelta_, wheel_;
    bool mouseKnown_ = false;
    std::vector<Touch> touches_;
    int mouseFinger_ = -1, lastMouseFinger_ = -1;
    std::set<int> captured_;
    float pad_[6] = {0, 0, 0, 0, 0, 0};
    std::vector<float> axisValue_;  // per binding: smoothed value
    std::vector<float> axisRaw_;
    std::unique_ptr<Impl> impl_;  // SDL subscription and controllers (windowed)
};

/*
 * Turns window and injected events into per-frame input state. The SDL handler set up in Windowed
 * only translates and queues; nothing it receives changes the state until PollInput clears last
 * frame's edges and deltas, joins the two queues and passes each event to Apply. Apply sends keys,
 * mouse buttons, pad buttons and triggers through Press into one set of held names, and fingers
 * through the Finger methods. UpdateAxes runs last because it reads the held names, motion and
 * stick values that Apply has just written.
 */
#include "InputModule.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/input/WindowEvents.h"
#include "platform/log/Log.h"
#include "platform/render/Screen.h"
#include "platform/scene/Engine.h"

namespace {
// Holds the one current-module pointer. It does not own the module: the constructor writes it, so
// the module built last wins, and the destructor clears it.
InputModule*& CurrentSlot() {
    static InputModule* current = nullptr;
    return current;
}

std::filesystem::path DefaultMapFile() {
    if (Engine* e = Engine::TryGet()) return e->Assets().Root() / "input.json";
    return "assets/input.json";
}

// These names are matched exactly against the key names in the map, so both sides must be lower
// case. Letters, digits and F1 to F12 are computed from their offset in SDL's consecutive codes,
// for example SDLK_F5 gives 1 + 4, "f5". Other keys fall back to SDL's own name in lower case.
std::string KeyName(SDL_Keycode k) {
    switch (k) {
        case SDLK_SPACE: return "space";
        case SDLK_LSHIFT: return "left shift";
        case SDLK_RSHIFT: return "right shift";
        case SDLK_LCTRL: return "left ctrl";
        case SDLK_RCTRL: return "right ctrl";
        case SDLK_LALT: return "left alt";
        case SDLK_RALT: return "right alt";
        case SDLK_TAB: return "tab";
        case SDLK_ESCAPE: return "escape";
        case SDLK_RETURN: return "return";
        case SDLK_BACKSPACE: return "backspace";
        case SDLK_UP: return "up";
        case SDLK_DOWN: return "down";
        case SDLK_LEFT: return "left";
        case SDLK_RIGHT: return "right";
        default: break;
    }
    if (k >= SDLK_a && k <= SDLK_z) return std::string(1, static_cast<char>('a' + (k - SDLK_a)));
    if (k >= SDLK_0 && k <= SDLK_9) return std::string(1, static_cast<char>('0' + (k - SDLK_0)));
    if (k >= SDLK_F1 && k <= SDLK_F12) return "f" + std::to_string(1 + k - SDLK_F1);
    std::string n = SDL_GetKeyName(k);
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return n;
}

// The classic numbering that key names use ("joystick button 7" is Start).
int PadButton(Uint8 b) {
    // Gives -1 for a button without a number. The event handler then tries PadDirection, which is
    // how the direction buttons become named keys.
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return 0;
        case SDL_CONTROLLER_BUTTON_B: return 1;
        case SDL_CONTROLLER_BUTTON_X: return 2;
        case SDL_CONTROLLER_BUTTON_Y: return 3;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return 4;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return 5;
        case SDL_CONTROLLER_BUTTON_BACK: return 6;
        case SDL_CONTROLLER_BUTTON_START: return 7;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return 8;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return 9;
        default: return -1;
    }
}

// The pad's direction buttons are keys of their own.
const char* PadDirection(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return "joystick dpad up";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "joystick dpad down";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "joystick dpad left";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "joystick dpad right";
        default: return nullptr;
    }
}

// Gives -1 for an axis the module does not track, and the event handler drops such an event.
int PadAxis(Uint8 a) {
    switch (a) {
        case SDL_CONTROLLER_AXIS_LEFTX: return InputEvent::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY: return InputEvent::LeftY;
        case SDL_CONTROLLER_AXIS_RIGHTX: return InputEvent::RightX;
        case SDL_CONTROLLER_AXIS_RIGHTY: return InputEvent::RightY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return InputEvent::LeftTrigger;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return InputEvent::RightTrigger;
        default: return -1;
    }
}

float Sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }
}  // namespace

// Exists only in modules made by Windowed. It owns the window subscription and the opened
// controllers, and its destructor gives both back.
struct InputModule::Impl {
    int subscription = 0;
    std::vector<SDL_GameController*> pads;
    std::map<SDL_FingerID, int> fingerIds;  // device finger -> small id

    // Maps SDL's arbitrary finger ids to the smallest free number. With 0 and 2 in use, a new
    // finger gets 1. Without `create` an unknown finger gives -1, so a move or release whose press
    // was not seen adds no entry.
    int FingerId(SDL_FingerID f, bool create) {
        auto it = fingerIds.find(f);
        if (it != fingerIds.end()) return it->second;
        if (!create) return -1;
        int id = 0;
        for (bool taken = true; taken; ++id) {
            taken = false;
            // Scans all entries for each candidate id; the loop ends on the first id nobody holds,
            // before the increment can run.
            for (auto& [k, v] : fingerIds) taken = taken || v == id;
            if (!taken) break;
        }
        fingerIds[f] = id;
        return id;
    }

    ~Impl() {
        if (subscription) WindowEvents::Unsubscribe(subscription);
        for (auto* p : pads) SDL_GameControllerClose(p);
    }
};

InputModule::InputModule() : InputModule(InputMap::Load(DefaultMapFile())) {}

InputModule::InputModule(InputMap map) {
    SetMap(std::move(map));
    CurrentSlot() = this;
}

InputModule::~InputModule() {
    // Ends the subscription first, because its handler holds a plain pointer to this module.
    impl_.reset();
    // A newer module may have taken the slot since; its registration must survive this one's
    // destruction.
    if (CurrentSlot() == this) CurrentSlot() = nullptr;
}

InputModule* InputModule::Current() { return CurrentSlot(); }

// The two value lists run parallel to map_.axes and are indexed by the same number, so they are
// resized together with it. Axes restart from 0 and are filled by the next PollInput; held keys
// are kept.
void InputModule::SetMap(InputMap map) {
    map_ = std::move(map);
    axisValue_.assign(map_.axes.size(), 0.0f);
    axisRaw_.assign(map_.axes.size(), 0.0f);
}

std::unique_ptr<InputModule> InputModule::Windowed() {
    auto m = std::make_unique<InputModule>();
    // Has to exist before the subscription, since the handler dereferences it.
    m->impl_ = std::make_unique<Impl>();
    // A failure here costs only gamepad support; the keyboard, mouse and fingers still work, so it
    // is logged and the module is returned anyway.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        Log::Warning(std::string("input: no game controller support: ") + SDL_GetError());
    m->touchScreen = SDL_GetNumTouchDevices() > 0;
    // The plain pointer stays valid when the unique_ptr is returned or moved, because the module
    // itself does not change its address.
    InputModule* self = m.get();
    m->impl_->subscription = WindowEvents::Subscribe([self](const SDL_Event& e) {
        Impl& impl = *self->impl_;
        auto inject = [self](const InputEvent& ev) { self->InjectFromDevice(ev); };
        switch (e.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Key repeats are dropped here so that they do not reach the device queue or the
                // tap.
                if (e.key.repeat) return;
                inject(InputEvent::Key(KeyName(e.key.keysym.sym), e.type == SDL_KEYDOWN));
                return;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) return;  // fingers arrive as finger events
                inject(InputEvent::MouseMove({float(e.motion.x), float(e.motion.y)}));
                return;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) return;
                // Left is 0 and right is 1; any other button is reported as 2.
                int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
                inject(InputEvent::MouseButton(b, e.type == SDL_MOUSEBUTTONDOWN,
                                                     {float(e.button.x), float(e.button.y)}));
                return;
            }
            case SDL_MOUSEWHEEL: {
                // With a flipped wheel SDL reports the opposite sign, so both directions are
                // negated to read like a normal wheel.
                float dir = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                inject(InputEvent::MouseWheel(dir * e.wheel.y, dir * e.wheel.x));
                return;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // SDL gives finger positions as fractions of the window. At a width of 1920, x =
                // 0.25 becomes 480. The y still runs downwards here, as for the mouse; ToScreen
                // flips it later.
                Vector2 p{e.tfinger.x * Screen::Width(), e.tfinger.y * Screen::Height()};
                int id = impl.FingerId(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
                if (id < 0) return;
                auto kind = e.type == SDL_FINGERDOWN   ? InputEvent::Kind::FingerDown
                            : e.type == SDL_FINGERUP ? InputEvent::Kind::FingerUp
                                                     : InputEvent::Kind::FingerMove;
                // Frees the small id for the next press; `id` already holds the number this
                // release is sent with.
                if (e.type == SDL_FINGERUP) impl.fingerIds.erase(e.tfinger.fingerId);
                inject(InputEvent::Finger(kind, id, p));
                return;
            }
            case SDL_CONTROLLERDEVICEADDED:
                // In an added event `which` is a device index, while in a removed event it is an
                // instance id. That is why opening uses it directly and removal has to search the
                // open pads.
                if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                    impl.pads.push_back(c);
                    Log::Info(std::string("input: game controller ") + SDL_GameControllerName(c));
                }
                return;
            case SDL_CONTROLLERDEVICEREMOVED:
                for (auto it = impl.pads.begin(); it != impl.pads.end(); ++it)
                    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
                        SDL_GameControllerClose(*it);
                        impl.pads.erase(it);
                        // The erase has invalidated the iterator, so the loop must stop here.
                        break;
                    }
                // Goes to the device queue, not the injected one, so the releases come after stick
                // and button events the pad sent earlier in the frame and pass through the device
                // tap.
                self->ReleaseGamepadInto(self->deviceQueue_);
                return;
            case SDL_CONTROLLERAXISMOTION: {
                int a = PadAxis(e.caxis.axis);
                // SDL's range is lopsided: -32768 / 32767 is slightly below -1, so the lower end
                // is clamped.
                if (a >= 0) inject(InputEvent::GamepadAxis(a, std::max(-1.0f, e.caxis.value / 32767.0f)));
                return;
            }
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
                int b = PadButton(e.cbutton.button);
                if (b >= 0) inject(InputEvent::GamepadButton(b, down));
                else if (const char* dpad = PadDirection(e.cbutton.button)) inject(InputEvent::Key(dpad, down));
                return;
            }
            default: return;
        }
    });
    return m;
}

void InputModule::Inject(const InputEvent& e) { queue_.push_back(e); }
void InputModule::InjectFromDevice(const InputEvent& e) { deviceQueue_.push_back(e); }

void InputModule::ReleaseGamepad() { ReleaseGamepadInto(queue_); }

void InputModule::ReleaseGamepadInto(std::vector<InputEvent>& queue) {
    // Releasing what is not held is harmless: Press records a release only for a name it finds in
    // held_.
    for (int a = 0; a < 6; ++a) queue.push_back(InputEvent::GamepadAxis(a, 0));
    for (int b = 0; b <= 9; ++b) queue.push_back(InputEvent::GamepadButton(b, false));
    for (const char* d : {"joystick dpad up", "joystick dpad down", "joystick dpad left", "joystick dpad right"})
        queue.push_back(InputEvent::KeyUp(d));
}

// The order matters. Last frame's edges, deltas and captures are cleared first, then events are
// applied, then axes are computed from the result. Held keys, the pointer position and stick
// values carry over.
void InputModule::PollInput() {
    captured_.clear();
    wentDown_.clear();
    wentUp_.clear();
    mouseDelta_ = {};
    wheel_ = {};
    // A released finger stays listed as Ended for the rest of its frame and is removed at the
    // start of the next. Fingers still down become Stationary until an event moves them.
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) { return t.phase == TouchPhase::Ended; }),
                   touches_.end());
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    // Events injected by handlers while we apply go to the next frame.
    // Injected events go first: they were queued during the last frame,
    // before the window was polled for this one.
    std::vector<InputEvent> events, device;
    events.swap(queue_);
    device.swap(deviceQueue_);
    // Runs before the two lists are joined, so the tap sees device events alone and its changes
    // are what gets applied.
    if (deviceTap_) deviceTap_(device);
    events.insert(events.end(), device.begin(), device.end());
    for (const InputEvent& e : events) Apply(e);
    Engine* engine = Engine::TryGet();
    // Uses unscaled time, so key smoothing does not depend on the game's time scale. Without an
    // engine a step of 1/60 second is assumed.
    UpdateAxes(engine ? engine->UnscaledDeltaTime() : 1.0f / 60.0f);
}

// Window y runs down from the top, screen y up from the bottom: at a height of 720, y = 100
// becomes 620.
Vector2 InputModule::ToScreen(Vector2 p) const { return {p.x, static_cast<float>(Screen::Height()) - p.y}; }

// Edges are recorded only when the held state really changes, so a repeated press or a stray
// release does nothing. A key pressed and released within one frame ends up in both wentDown_ and
// wentUp_ but not in held_.
void InputModule::Press(const std::string& key, bool down) {
    if (down) {
        if (held_.insert(key).second) wentDown_.insert(key);
    } else {
        if (held_.erase(key)) wentUp_.insert(key);
    }
}

void InputModule::Apply(const InputEvent& e) {
    using K = InputEvent::Kind;
    switch (e.kind) {
        case K::KeyDown:
        case K::KeyUp: {
            std::string k = e.key;
            // Lets injected events use capitals; only ASCII letters are changed.
            for (char& c : k)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            Press(k, e.kind == K::KeyDown);
            break;
        }
        case K::MouseMove: {
            Vector2 p = ToScreen(e.position);
            // The first known position gives no delta; otherwise the jump from the initial value
            // would count as motion.
            if (mouseKnown_) mouseDelta_ += p - mouse_;
            mouse_ = p;
            mouseKnown_ = true;
            // While the left button plays a finger, that finger follows the pointer.
            if (mouseFinger_ >= 0) FingerMove(mouseFinger_, e.position);
            break;
        }
        case K::MouseButtonDown:
        case K::MouseButtonUp: {
            bool down = e.kind == K::MouseButtonDown;
            mouse_ = ToScreen(e.position);
            mouseKnown_ = true;
            Press("mouse " + std::to_string(e.button), down);
            if (e.button == 0 && mouseActsAsFinger && down && mouseFinger_ < 0) {
                // Picks the lowest id no listed touch uses. Ended touches count too, so an id
                // released this frame is not taken again at once.
                int id = 0;
                while (std::any_of(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == id; }))
                    ++id;
                mouseFinger_ = lastMouseFinger_ = id;
                FingerDown(id, e.position);
            } else if (e.button == 0 && !down && mouseFinger_ >= 0) {
                FingerUp(mouseFinger_, e.position);
                mouseFinger_ = -1;
            }
            break;
        }
        case K::MouseWheel: wheel_ += e.wheel; break;
        case K::FingerDown: FingerDown(e.finger, e.position); break;
        case K::FingerMove: FingerMove(e.finger, e.position); break;
        case K::FingerUp: FingerUp(e.finger, e.position); break;
        case K::GamepadAxis:
            if (e.axis >= 0 && e.axis < 6) {
                pad_[e.axis] = e.value;
                // Triggers double as keys, held above half travel. Each axis event calls Press,
                // which ignores the repeats, so only crossing 0.5 makes an edge.
                if (e.axis == InputEvent::LeftTrigger) Press("joystick left trigger", e.value > 0.5f);
                if (e.axis == InputEvent::RightTrigger) Press("joystick right trigger", e.value > 0.5f);
            }
            break;
        case K::GamepadButtonDown:
        case K::GamepadButtonUp:
            Press("joystick button " + std::to_string(e.button), e.kind == K::GamepadButtonDown);
            break;
    }
}

void InputModule::FingerDown(int id, Vector2 windowPos) {
    for (size_t i = 0; i < touches_.size(); ++i)
        if (touches_[i].fingerId == id && touches_[i].phase != TouchPhase::Ended) {
            FingerMove(id, windowPos);  // a repeated down is a move
            return;
        }
    Touch t;
    t.fingerId = id;
    t.position = ToScreen(windowPos);
    t.phase = TouchPhase::Began;
    touches_.push_back(t);
    // The touch is listed before it is dispatched, so the index passed along is its place in
    // touches_.
    Input::DispatchFinger(true, t, static_cast<int>(touches_.size()) - 1);
}

void InputModule::FingerMove(int id, Vector2 windowPos) {
    for (Touch& t : touches_)
        if (t.fingerId == id && t.phase != TouchPhase::Ended) {
            Vector2 p = ToScreen(windowPos);
            // Adds up, so several moves in one frame give the whole distance.
            t.deltaPosition += p - t.position;
            t.position = p;
            // A finger that lands and moves in the same frame stays Began, so readers of the list
            // do not miss the press.
            if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
            return;
        }
}

void InputModule::FingerUp(int id, Vector2 windowPos) {
    for (size_t i = 0; i < touches_.size(); ++i) {
        Touch& t = touches_[i];
        if (t.fingerId == id && t.phase != TouchPhase::Ended) {
            Vector2 p = ToScreen(windowPos);
            t.deltaPosition += p - t.position;
            t.position = p;
            t.phase = TouchPhase::Ended;
            // `t` refers into touches_ and would dangle if the vector grew, so a copy is
            // dispatched.
            Touch copy = t;
            Input::DispatchFinger(false, copy, static_cast<int>(i));
            return;
        }
    }
}

// For keys the smoothed value moves towards the raw one; for the other sources both are the same
// and are set afresh each frame.
void InputModule::UpdateAxes(float dt) {
    using S = AxisBinding::Source;
    for (size_t i = 0; i < map_.axes.size(); ++i) {
        const AxisBinding& a = map_.axes[i];
        float inv = a.invert ? -1.0f : 1.0f;
        float& v = axisValue_[i];
        float& raw = axisRaw_[i];
        switch (a.source) {
            case S::Keys: {
                float target = 0;
                // Each side counts once however many of its keys are held, so "d" with "right"
                // gives 1, not 2. Opposite sides held together cancel to 0, and the axis then
                // falls back at `gravity`.
                for (auto& k : a.positive)
                    if (held_.count(k)) {
                        target += 1;
                        break;
                    }
                for (auto& k : a.negative)
                    if (held_.count(k)) {
                        target -= 1;
                        break;
                    }
                target *= inv;
                raw = target;
                if (target != 0) {
                    // With sensitivity 3 and a 1/60 second step, an axis at -0.6 turned to the
                    // right reads 0.05 after this frame with snap, but -0.55 without.
                    if (a.snap && v != 0 && Sign(v) != Sign(target)) v = 0;
                    v = Mathf::MoveTowards(v, target, a.sensitivity * dt);
                } else {
                    v = Mathf::MoveTowards(v, 0.0f, a.gravity * dt);
                }
                break;
            }
            case S::MouseX: v = raw = mouseDelta_.x * a.scale * inv; break;
            case S::MouseY: v = raw = mouseDelta_.y * a.scale * inv; break;
            case S::Wheel: v = raw = wheel_.y * a.scale * inv; break;
            case S::Gamepad: {
                float p = pad_[a.gamepadAxis];
                float m = std::fabs(p);
                // The upper limit keeps the divisor 1 - dead from reaching 0. With dead = 0.19, a
                // stick at 0.595 reads 0.405 / 0.81 = 0.5, before scale and inversion.
                float dead = std::clamp(a.dead, 0.0f, 0.99f);
                // Rescaled so the stick reads from 0 just outside the dead zone to 1 at the edge.
                v = raw = m <= dead ? 0.0f : Sign(p) * std::min(1.0f, (m - dead) / (1 - dead)) * a.scale * inv;
                break;
            }
        }
    }
}

// Value and raw are picked separately, so they can come from different entries. If the keys entry
// holds 0.4 and the gamepad entry -0.7, the value is -0.7; on a tie the earlier entry wins. An
// unknown name gives false and zeros.
bool InputModule::FindAxis(std::string_view name, float& value, float& raw) const {
    bool found = false;
    value = raw = 0;
    for (size_t i = 0; i < map_.axes.size(); ++i) {
        if (map_.axes[i].name != name) continue;
        found = true;
        if (std::fabs(axisValue_[i]) > std::fabs(value)) value = axisValue_[i];
        if (std::fabs(axisRaw_[i]) > std::fabs(raw)) raw = axisRaw_[i];
    }
    return found;
}

// The first match wins. The pointer leads into map_, so it must not be kept across SetMap.
const ButtonBinding* InputModule::FindButton(std::string_view name) const {
    for (auto& b : map_.buttons)
        if (b.name == name) return &b;
    return nullptr;
}

const AxisBinding* InputModule::FirstAxisBinding(std::string_view name) const {
    for (auto& a : map_.axes)
        if (a.name == name) return &a;
    return nullptr;
}

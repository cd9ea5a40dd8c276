#include "game/ScenarioPlayerCommands.h"

#include <algorithm>
#include <cmath>

#include "game/ScenarioRunner.h"
#include "game/ScenarioSyringeCommands.h"
#include "game/ScenarioWeaponCommands.h"
#include "platform/input/InputModule.h"
#include "platform/math/Quaternion.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/scene/Engine.h"
#include "player/AimBehaviour.h"
#include "player/BasicBehaviour.h"
#include "player/GenericBehaviour.h"
#include "player/MoveBehaviour.h"
#include "player/ShootBehaviour.h"
#include "player/camera/ThirdPersonOrbitCam.h"

namespace {
using Args = ScenarioArgs;
using Reply = nlohmann::ordered_json;
namespace arg = scenario_arg;

// The largest look delta one command takes, mouse pixels on each axis.
constexpr double kMaxLook = 100000;
// Mouse pixels per frame the camera reads whole: it clamps one frame's
// "Mouse X" and "Mouse Y" (0.1 per pixel) to [-1, 1].
constexpr float kLookPixelsPerFrame = 10.0f;

BasicBehaviour& RequirePlayer(Engine& e) {
    SceneObject* p = e.FindWithTag("Player");
    BasicBehaviour* b = p ? p->GetComponent<BasicBehaviour>() : nullptr;
    if (!b) throw ScenarioError{"no player (an object tagged \"Player\" with a BasicBehaviour) in this scene"};
    return *b;
}

InputModule& RequireInput() {
    InputModule* m = InputModule::Current();
    if (!m) throw ScenarioError{"no input module"};
    return *m;
}

// The run goes to keyboard-and-mouse mode, as a first W, A, S or D press
// would, without the step that press would take.
void LatchKeyboardMode(BasicBehaviour& player) {
    player.LatchKeyboardMode();
    if (ThirdPersonOrbitCam* cam = player.GetCamScript()) cam->isPC = true;
}

// The raw stick position that reads `value` on the named axis, past the
// map's dead zone for that stick axis (the map rescales what lies beyond it).
float StickFor(const InputModule& in, const char* axisName, int gamepadAxis, float value) {
    float dead = 0;
    for (auto& b : in.Map().axes)
        if (b.name == axisName && b.source == AxisBinding::Source::Gamepad && b.gamepadAxis == gamepadAxis)
            dead = std::clamp(b.dead, 0.0f, 0.99f);
    if (value == 0) return 0;
    float m = dead + std::fabs(value) * (1 - dead);
    return value > 0 ? m : -m;
}

void Move(ScenarioRunner& runner, const Args& a) {
    BasicBehaviour& player = RequirePlayer(runner.GetEngine());
    InputModule& in = RequireInput();
    LatchKeyboardMode(player);
    const float h = a.Number("h"), v = a.Number("v");
    const bool sprint = a.Has("sprint") && a.Flag("sprint");
    // A gamepad's left stick feeds the same Horizontal and Vertical axes
    // the keys do, and takes any value in between (its y grows downwards).
    in.Inject(InputEvent::GamepadAxis(InputEvent::LeftX, StickFor(in, "Horizontal", InputEvent::LeftX, h)));
    in.Inject(InputEvent::GamepadAxis(InputEvent::LeftY, -StickFor(in, "Vertical", InputEvent::LeftY, v)));
    if (sprint) in.Inject(InputEvent::Key("left shift", true));
    runner.Advance(std::max(a.Number("seconds"), ScenarioRunner::kFrameTime));
    in.Inject(InputEvent::GamepadAxis(InputEvent::LeftX, 0));
    in.Inject(InputEvent::GamepadAxis(InputEvent::LeftY, 0));
    if (sprint) in.Inject(InputEvent::Key("left shift", false));
    runner.GetEngine().Frame(ScenarioRunner::kFrameTime);
}

void Look(ScenarioRunner& runner, const Args& a) {
    BasicBehaviour& player = RequirePlayer(runner.GetEngine());
    InputModule& in = RequireInput();
    LatchKeyboardMode(player);
    float dx = a.Has("dx") ? a.Number("dx") : 0, dy = a.Has("dy") ? a.Number("dy") : 0;
    // Mouse motion in window pixels (y grows downwards), from where the
    // pointer is now, a camera-sized piece per frame.
    Vector2 at = Input::MousePosition();
    Vector2 window{at.x, static_cast<float>(Screen::Height()) - at.y};
    in.Inject(InputEvent::MouseMove(window));
    runner.GetEngine().Frame(ScenarioRunner::kFrameTime);
    while (dx != 0 || dy != 0) {
        float sx = std::clamp(dx, -kLookPixelsPerFrame, kLookPixelsPerFrame);
        float sy = std::clamp(dy, -kLookPixelsPerFrame, kLookPixelsPerFrame);
        dx -= sx;
        dy -= sy;
        window += Vector2{sx, -sy};
        in.Inject(InputEvent::MouseMove(window));
        runner.GetEngine().Frame(ScenarioRunner::kFrameTime);
    }
    runner.GetEngine().Frame(ScenarioRunner::kFrameTime);
}

// The class name of the current behaviour: the first subscribed behaviour
// whose code it is.
Reply CurrentBehaviourName(const BasicBehaviour& player) {
    for (auto& ref : player.behaviours) {
        GenericBehaviour* b = ref.Get();
        if (!b || b->GetBehaviourCode() != player.currentBehaviour) continue;
        if (dynamic_cast<MoveBehaviour*>(b)) return "MoveBehaviour";
        return "GenericBehaviour";
    }
    return nullptr;
}

void PlayerState(Engine& e, Reply& reply) {
    BasicBehaviour& player = RequirePlayer(e);
    bool nonFinite = false;
    const Transform& t = player.GetTransform();
    reply["position"] = ReplyPoint(t.Position(), &nonFinite);
    reply["rotation"] = ReplyPoint(t.Rotation().EulerAngles(), &nonFinite);
    reply["grounded"] = player.IsGrounded();
    reply["behaviour"] = CurrentBehaviourName(player);
    Reply overrides = Reply::array();
    for (auto& ref : player.overridingBehaviours)
        if (GenericBehaviour* b = ref.Get()) overrides.push_back(dynamic_cast<AimBehaviour*>(b) ? "AimBehaviour" : "GenericBehaviour");
    reply["overrides"] = overrides;
    AimBehaviour* aim = player.GetComponent<AimBehaviour>();
    reply["aiming"] = aim && aim->aim;
    reply["keyboard"] = player.isPC;
    reply["sprinting"] = player.IsSprinting();
    if (const ShootBehaviour* shoot = player.GetComponent<ShootBehaviour>()) reply["weapons"] = WeaponsReply(*shoot);
    reply["syringes"] = SyringeReply(player.Owner());
    if (ThirdPersonOrbitCam* cam = player.GetCamScript()) {
        Reply c = Reply::object();
        c["position"] = ReplyPoint(cam->GetTransform().Position(), &nonFinite);
        c["angleH"] = ReplyNumber(cam->angleH, &nonFinite);
        c["angleV"] = ReplyNumber(cam->angleV, &nonFinite);
        c["pivotOffset"] = ReplyPoint(cam->smoothPivotOffset, &nonFinite);
        c["camOffset"] = ReplyPoint(cam->smoothCamOffset, &nonFinite);
        c["targetPivotOffset"] = ReplyPoint(cam->targetPivotOffset, &nonFinite);
        c["targetCamOffset"] = ReplyPoint(cam->targetCamOffset, &nonFinite);
        Camera* view = cam->GetComponent<Camera>();
        c["fieldOfView"] = ReplyNumber(view ? view->fieldOfView : cam->targetFOV, &nonFinite);
        c["targetFOV"] = ReplyNumber(cam->targetFOV, &nonFinite);
        reply["camera"] = c;
    } else {
        reply["camera"] = nullptr;
    }
    if (nonFinite) reply["nonFinite"] = true;
}
}  // namespace

void RegisterPlayerCommands(ScenarioRunner& runner) {
    Engine& e = runner.GetEngine();
    ScenarioRunner* r = &runner;
    using C = ScenarioRunner::Command;
    runner.Add(C{"move",
                 {arg::Number("h", -1, 1).Required(), arg::Number("v", -1, 1).Required(),
                  arg::Duration("seconds").Required(), arg::Flag("sprint")},
                 [r](const Args& a, Reply&) { Move(*r, a); }});
    runner.Add(C{"look", {arg::Number("dx", -kMaxLook, kMaxLook), arg::Number("dy", -kMaxLook, kMaxLook)},
                 [r](const Args& a, Reply&) { Look(*r, a); }});
    runner.Add(C{"player", {}, [&e](const Args&, Reply& reply) { PlayerState(e, reply); }});
}

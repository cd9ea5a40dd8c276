#include "game/ScenarioWheelCommands.h"

#include "game/ScenarioRunner.h"
#include "platform/input/InputEvent.h"
#include "platform/input/InputModule.h"
#include "platform/render/Screen.h"
#include "platform/scene/Engine.h"
#include "player/WheelUse.h"

namespace {
using Reply = nlohmann::ordered_json;

const char* UseName(WheelUse u) {
    switch (u) {
        case WheelUse::Nothing: return "nothing";
        case WheelUse::WalkSpeed: return "walkSpeed";
        case WheelUse::WeaponSlots: return "weaponSlots";
        case WheelUse::SpawnItem: return "spawnItem";
        case WheelUse::DragDistance: return "dragDistance";
    }
    return "nothing";
}
}  // namespace

void RegisterWheelCommands(ScenarioRunner& runner) {
    Engine& e = runner.GetEngine();
    // The pointer goes to the given window pixel (top-left origin; the
    // middle of the screen without one), the wheel turns by `notches`
    // (positive away from the user) as the window's wheel event does, and
    // two frames run: the turn, then what it started.
    runner.Add({"wheel",
                {scenario_arg::Whole("notches", -20, 20).Required(), scenario_arg::Number("x", 0, 100000),
                 scenario_arg::Number("y", 0, 100000)},
                [&e](const ScenarioArgs& a, Reply& reply) {
                    InputModule* in = InputModule::Current();
                    if (!in) throw ScenarioError{"no input module"};
                    const float x = a.Has("x") ? a.Number("x") : Screen::Width() / 2.0f;
                    const float y = a.Has("y") ? a.Number("y") : Screen::Height() / 2.0f;
                    in->Inject(InputEvent::MouseMove({x, y}));
                    e.Frame(ScenarioRunner::kFrameTime);
                    reply["use"] = UseName(WheelRoute::Current());
                    in->Inject(InputEvent::MouseWheel(static_cast<float>(a.Whole("notches"))));
                    e.Frame(ScenarioRunner::kFrameTime);
                    e.Frame(ScenarioRunner::kFrameTime);
                }});
}

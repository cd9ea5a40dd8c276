/*
 * Opens, closes and reads the menus. With `on`, the `pause` handler calls Pause or Resume on the
 * scene's pause menu and runs one frame; without it, the handler only reports. Either way the
 * answer is then read from the time scale, the active panels, the focused control and the master
 * volume.
 */
#include "game/ScenarioPauseCommands.h"

#include <string>

#include "game/ScenarioRunner.h"
#include "menus/DemoSceneManagement.h"
#include "menus/MenuNavigation.h"
#include "platform/audio/Audio.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Time.h"
#include "platform/ui/Selectable.h"

namespace {
using Reply = nlohmann::ordered_json;

std::string PathOf(const SceneObject& o) {
    std::string path = o.name;
    for (const SceneObject* p = o.Parent(); p; p = p->Parent()) path = p->name + "/" + path;
    return path;
}

// The open panels: the pause menu's in a level, the main menu's in the menu.
Reply OpenPanels(Engine& e) {
    Reply open = Reply::array();
    // A scene with a pause menu answers from that alone, even when none of its panels is open;
    // MenuNavigation panels are searched only when there is none.
    if (auto* pause = e.FindObjectOfType<DemoSceneManagement>()) {
        for (SceneObject* p : {pause->mainMenuUI.Get(), pause->infoUI.Get(), pause->settingsUI.Get(),
                               pause->keyboardUI.Get(), pause->gamepadUI.Get(), pause->adjustSensitivityUI.Get()})
            if (p && p->ActiveInHierarchy()) open.push_back(ReplyText(p->name));
        return open;
    }
    for (MenuNavigation* nav : e.FindObjectsOfType<MenuNavigation>())
        for (auto& p : nav->panels)
            if (SceneObject* o = p.Get(); o && o->ActiveInHierarchy()) open.push_back(ReplyText(o->name));
    return open;
}
}  // namespace

void RegisterPauseCommands(ScenarioRunner& runner) {
    Engine& e = runner.GetEngine();
    runner.Add({"pause", {scenario_arg::Flag("on")}, [&e](const ScenarioArgs& a, Reply& reply) {
                    if (a.Has("on")) {
                        auto* pause = e.FindObjectOfType<DemoSceneManagement>();
                        // This is an error only when `on` was sent, so a scene without a pause
                        // menu can still be read.
                        if (!pause) throw ScenarioError{"no pause menu in this scene"};
                        if (a.Flag("on")) pause->Pause();
                        else pause->Resume();
                        e.Frame(ScenarioRunner::kFrameTime);
                    }
                    // Paused is judged by the time scale, not by the menu: exactly 0 reads as
                    // paused, while 0.5 does not.
                    reply["paused"] = Time::TimeScale() == 0.0f;
                    reply["timeScale"] = ReplyNumber(Time::TimeScale());
                    reply["open"] = OpenPanels(e);
                    Selectable* focused = Selectable::Focused();
                    // With nothing focused the member is null, so it is present in either case.
                    reply["focused"] = focused ? Reply(ReplyText(PathOf(focused->Owner()))) : Reply(nullptr);
                    reply["masterVolume"] = ReplyNumber(Audio::MasterVolume());
                }});
}

// Widgets authored in a scene file: registered by name, fields read, and
// scene-bound calls resolved to objects of the scene.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/input/InputModule.h"
#include "platform/render/Screen.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Types.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/GroupOpacity.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"

namespace {
// Records the name of each message it receives and keeps the last object passed as an argument. It
// returns true whatever the name is.
class MenuProbe : public Component {
public:
    std::vector<std::string> calls;
    SceneObject* shown = nullptr;
    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override {
        calls.emplace_back(name);
        // An argument that holds no object leaves shown as it was, so a later message without one
        // does not erase it.
        if (auto* o = arg.As<SceneObject*>()) shown = *o;
        return true;
    }
};

std::string UiAssets() {
    const char* s = std::getenv("SANDBOX_SOURCE");
    return std::string(s ? s : ".") + "/tests/platform/ui/assets";
}
}  // namespace

TEST(UiScene, AuthoredWidgetsLoadAndTheirCallsReachTheScene) {
    // Both registrations come before the load, because the scene file refers to component types by
    // name.
    RegisterUiTypes();
    Types::RegisterComponent<MenuProbe>("MenuProbe");
    Screen::Set(1600, 1200);
    EngineOptions o;
    o.assetsRoot = UiAssets();
    Engine engine(o);
    auto in = std::make_unique<InputModule>(InputMap::Defaults());
    // The raw pointer is taken before the move, since the engine owns the module afterwards and
    // the test still injects events through it.
    InputModule* input = in.get();
    engine.AddModule(std::move(in));
    engine.AddModule(std::make_unique<UiSystem>());
    ASSERT_TRUE(engine.LoadSceneNow("scenes/menu"));

    SceneObject* hud = engine.Find("ScreenHUD");
    ASSERT_NE(hud, nullptr);
    EXPECT_FLOAT_EQ(hud->GetComponent<Canvas>()->ScaleFactor(), 2) << "800 x 600 layout on a 1600 x 1200 screen";
    auto* dropdown = engine.Find("ScreenHUD/Group")->GetComponent<Dropdown>();
    ASSERT_EQ(dropdown->options.size(), 3u);
    EXPECT_EQ(dropdown->Value(), 1);
    EXPECT_EQ(engine.Find("ScreenHUD/Group/Caption")->GetComponent<Label>()->text, "Green");
    auto* slider = engine.Find("ScreenHUD/Sensitivity")->GetComponent<Slider>();
    EXPECT_FLOAT_EQ(slider->Value(), 10) << "an authored value outside the range is clamped";
    EXPECT_FLOAT_EQ(engine.Find("ScreenHUD/Info")->GetComponent<GroupOpacity>()->alpha, 0.5f);

    Rect r = engine.Find("ScreenHUD/Resume")->GetComponent<UiRect>()->ScreenRect();
    // At scale 2 these pixels stand for a 200 x 50 button placed at (20, 20) in layout units.
    EXPECT_EQ(r, Rect(40, 40, 400, 100));
    // Works out as (40 + 200, 40 + 50) = (240, 90).
    Vector2 centre{r.x + r.width / 2, r.y + r.height / 2};
    engine.Frame(1.0f / 60);
    // Press and release go into separate frames at the same point, which makes one click.
    input->Inject(InputEvent::MouseButton(0, true, centre));
    engine.Frame(1.0f / 60);
    input->Inject(InputEvent::MouseButton(0, false, centre));
    engine.Frame(1.0f / 60);
    auto* probe = engine.Find("Controller")->GetComponent<MenuProbe>();
    // One click makes both calls, in this order and without repeats.
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Resume", "ShowCustomUI"}));
    EXPECT_EQ(probe->shown, engine.Find("ScreenHUD/Info"));
}

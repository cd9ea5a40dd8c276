#pragma once
// A headless engine with the game's types, input and UI modules, a screen of
// 1280 x 720, a root canvas laid out for 1280 x 720 and a preference file of
// its own, for the menu helpers' tests. Frames are one physics step long
// (0.02 s), so each frame runs exactly one step.
#include <filesystem>
#include <string>

#include "platform/input/InputModule.h"
#include "platform/render/Screen.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "support/GameFixture.h"

class UiRig : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        prefsFile = std::filesystem::temp_directory_path() /
                    ("ui-prefs-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
        std::filesystem::remove(prefsFile);
        Prefs::Open(prefsFile);
        Screen::Set(1280, 720);
        auto in = std::make_unique<InputModule>();
        input = in.get();
        engine->AddModule(std::move(in));
        engine->AddModule(std::make_unique<UiSystem>());
        canvas = engine->CreateObject("Canvas");
        auto* c = canvas->AddComponent<Canvas>();
        c->scaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
        c->referenceResolution = {1280, 720};
        c->matchWidthOrHeight = 0.5f;
    }
    void TearDown() override {
        GameFixture::TearDown();
        Prefs::Close();
        std::filesystem::remove(prefsFile);
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) engine->Frame(0.02f);
    }
    // A widget under `parent` (the canvas by default) with a rectangle and an image.
    SceneObject* Widget(const std::string& name, SceneObject* parent = nullptr, Vector2 pos = {0, 0},
                        Vector2 size = {200, 50}) {
        SceneObject* o = engine->CreateObject(name, parent ? parent : canvas);
        auto* r = o->AddComponent<UiRect>();
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        o->AddComponent<Image>();
        return o;
    }
    void Press(const std::string& key) {
        input->Inject(InputEvent::Key(key, true));
        Step();
        input->Inject(InputEvent::Key(key, false));
        Step();
    }
    // A click at a widget's centre, through the input and UI modules.
    void Click(const SceneObject& o) {
        Rect r = o.GetComponent<UiRect>()->ScreenRect();
        Vector2 p{r.x + r.width / 2, r.y + r.height / 2};
        input->Inject(InputEvent::MouseMove(p));
        input->Inject(InputEvent::MouseButton(0, true, p));
        Step();
        input->Inject(InputEvent::MouseButton(0, false, p));
        Step();
    }

    std::filesystem::path prefsFile;
    InputModule* input = nullptr;
    SceneObject* canvas = nullptr;
};

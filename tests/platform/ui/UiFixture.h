#pragma once
// A headless engine with the input and UI modules, an 800 x 600 screen and
// one canvas at scale 1, plus helpers that place widgets by pixel rectangles
// (top-left origin) and press the mouse or fingers on them.
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/render/Overlay2D.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"
#include "support/EngineFixture.h"

class UiTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Screen::Set(800, 600);
        RegisterUiTypes();
        auto in = std::make_unique<InputModule>(InputMap::Defaults());
        input = in.get();
        engine->AddModule(std::move(in));
        auto u = std::make_unique<UiSystem>();
        ui = u.get();
        engine->AddModule(std::move(u));
        canvasObject = engine->CreateObject("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
        Overlay2D::Clear();
    }
    void TearDown() override {
        Selectable::ClearFocus();
        EngineFixture::TearDown();
        Overlay2D::Clear();
    }

    // One frame; the overlay list starts empty so a test sees this frame's quads.
    void Frame(float dt = 1.0f / 60.0f) {
        Overlay2D::Clear();
        engine->Frame(dt);
    }

    // An object with a UiRect covering `r` (pixels from the parent's top-left corner).
    SceneObject* Widget(const char* name, Rect r, SceneObject* parent = nullptr) {
        SceneObject* o = engine->CreateObject(name, parent ? parent : canvasObject);
        auto* rt = o->AddComponent<UiRect>();
        rt->anchorMin = rt->anchorMax = {0, 1};
        rt->pivot = {0, 1};
        rt->anchoredPosition = {r.x, -r.y};
        rt->sizeDelta = {r.width, r.height};
        return o;
    }
    Image* Panel(const char* name, Rect r, SceneObject* parent = nullptr, Color c = Color::white()) {
        auto* img = Widget(name, r, parent)->AddComponent<Image>();
        img->color = c;
        return img;
    }
    // A button counting its clicks in `clicks`.
    Button* AddButton(const char* name, Rect r, int* clicks, SceneObject* parent = nullptr) {
        Image* img = Panel(name, r, parent);
        auto* b = img->Owner().AddComponent<Button>();
        if (clicks) b->AddListener([clicks] { ++*clicks; });
        return b;
    }

    // The centre of an object's rectangle, in window pixels (top-left origin).
    static Vector2 Centre(const SceneObject& o) {
        Rect r = o.GetComponent<UiRect>()->ScreenRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    // A window point in the input convention (bottom-left origin).
    static Vector2 InputPoint(Vector2 window) { return {window.x, Screen::Height() - window.y}; }

    void MouseDown(Vector2 p) {
        input->Inject(InputEvent::MouseButton(0, true, p));
        Frame();
    }
    void MouseUp(Vector2 p) {
        input->Inject(InputEvent::MouseButton(0, false, p));
        Frame();
    }
    void MouseTo(Vector2 p) {
        input->Inject(InputEvent::MouseMove(p));
        Frame();
    }
    void Click(Vector2 p) {
        MouseDown(p);
        MouseUp(p);
    }
    void ClickOn(const SceneObject& o) { Click(Centre(o)); }

    InputModule* input = nullptr;
    UiSystem* ui = nullptr;
    SceneObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

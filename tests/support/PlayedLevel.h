#pragma once
// The sandbox level as a player meets it: the spawner rig's modules plus the
// input, ad and UI modules in the application's order, the ad stand-in with
// quick loads, and the level loaded and started. Mouse helpers take window
// pixels (top-left origin), as the window's events do.
#include <string>

#include "platform/ads/AdSdk.h"
#include "platform/ads/AdsModule.h"
#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/nav/NavTypes.h"
#include "platform/input/InputModule.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "spawner/ObjectForSpawn.h"
#include "support/SpawnerRig.h"

class PlayedLevel : public SpawnerRig {
protected:
    void SetUp() override {
        SpawnerRig::SetUp();
        // The level's characters need the rig and navigation types, as the game registers them.
        RegisterAnimTypes();
        RegisterNavTypes();
        ads::Service::ResetForTests();
        ads::Service::Config().loadDelay = 0.1f;
        auto in = std::make_unique<InputModule>();
        input = in.get();
        engine->AddModule(std::move(in));
        engine->AddModule(std::make_unique<AdsModule>());
        engine->AddModule(std::make_unique<UiSystem>());
    }
    void TearDown() override {
        SpawnerRig::TearDown();
        ads::Service::ResetForTests();
    }

    // Loads the level by build index and lets its start-up finish.
    void Play(int buildIndex = 1) {
        ASSERT_TRUE(engine->LoadSceneNow(buildIndex));
        Frames(30);  // icons one per frame, then the first selection
        spawner = ObjectSpawner::Instance;
        ASSERT_NE(spawner, nullptr);
    }

    // Live spawned copies in the scene (the preview copy excluded).
    int LiveCopies() {
        int n = 0;
        for (int i = 0; i < engine->ActiveScene().RootCount(); ++i) {
            SceneObject* o = engine->ActiveScene().Root(i);
            if (o->IsDestroying() || o == spawner->previewObject.Get()) continue;
            if (o->GetComponent<ObjectForSpawn>() && o->Layer() == ObjectForSpawn::kLiveLayer) ++n;
        }
        return n;
    }

    static Vector2 Centre(const SceneObject& o) {
        Rect r = o.GetComponent<UiRect>()->ScreenRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    // The first object below `root` whose name starts with `prefix`.
    static SceneObject* FindByPrefix(SceneObject& root, const std::string& prefix) {
        if (root.name.rfind(prefix, 0) == 0) return &root;
        for (int i = 0; i < root.ChildCount(); ++i)
            if (SceneObject* f = FindByPrefix(*root.Child(i), prefix)) return f;
        return nullptr;
    }

    void MouseDown(Vector2 p) {
        input->Inject(InputEvent::MouseMove(p));
        input->Inject(InputEvent::MouseButton(0, true, p));
        Frames(1);
    }
    void MouseUp(Vector2 p) {
        input->Inject(InputEvent::MouseButton(0, false, p));
        Frames(1);
    }
    void Click(Vector2 p) {
        MouseDown(p);
        MouseUp(p);
    }
    // Both halves of the click in one frame, as a quick click on a slow frame arrives.
    void QuickClick(Vector2 p) {
        input->Inject(InputEvent::MouseMove(p));
        input->Inject(InputEvent::MouseButton(0, true, p));
        input->Inject(InputEvent::MouseButton(0, false, p));
        Frames(1);
    }
    void Key(const char* name) {
        input->Inject(InputEvent::Key(name, true));
        Frames(1);
        input->Inject(InputEvent::Key(name, false));
        Frames(1);
    }

    InputModule* input = nullptr;
};

// The orbit camera's share of the player's frame: the same small yard with
// a standing player and its camera, measured with the camera following and
// with it switched off, with a clear view and with a wall right behind the
// player (the pull-in then tries every 0.2 step, two sphere casts each, and
// ends at the pivot). One core, headless, one frame of 1/60 s.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "game/GameTypes.h"
#include "platform/input/InputModule.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Screen.h"
#include "platform/scene/Engine.h"
#include "platform/store/Prefs.h"
#include "player/camera/ThirdPersonOrbitCam.h"
#include "support/BenchLevel.h"

namespace {
struct CameraYard {
    std::unique_ptr<Engine> engine;
    SceneObject* player = nullptr;
    ThirdPersonOrbitCam* cam = nullptr;

    explicit CameraYard(bool wallBehind) {
        engine = OpenBenchEngine();
        RegisterRenderAssets(engine->Assets());
        engine->AddModule(std::make_unique<InputModule>());
        engine->AddModule(std::make_unique<PhysicsWorld>());
        Box({0, -0.5f, 0}, {40, 1, 40});
        // Some scenery about, as in the level: crates and a ramp-sized block.
        for (int i = 0; i < 12; ++i) Box({-9.0f + 1.6f * i, 0.5f, 4.0f + (i % 3)}, {1, 1, 1});
        Box({5, 1, -6}, {4, 2, 6});
        if (wallBehind) Box({0, 1.5f, -0.55f}, {8, 4, 0.2f});
        player = engine->CreateObject("Player");
        player->SetTag("Player");
        SceneObject* body = engine->CreateObject("Body", player);
        body->GetTransform().SetLocalPosition({0, 1, 0});
        auto* capsule = body->AddComponent<CapsuleCollider>();
        capsule->SetRadius(0.3f);
        capsule->SetHeight(1.8f);
        SceneObject* camObj = engine->CreateObject("Main Camera");
        camObj->SetTag("MainCamera");
        camObj->AddComponent<Camera>();
        cam = camObj->AddComponent<ThirdPersonOrbitCam>();
        engine->RunFrames(10, 1.0f / 60.0f);
    }
    void Box(Vector3 at, Vector3 size) {
        SceneObject* o = engine->CreateObject("Box");
        o->GetTransform().SetPosition(at);
        o->GetTransform().SetLocalScale(size);
        o->AddComponent<BoxCollider>();
    }
};

// Arguments: camera on (1) or off (0); wall behind the player (1) or not (0).
void BM_CameraFrame(benchmark::State& state) {
    bool on = state.range(0) != 0, wall = state.range(1) != 0;
    CameraYard yard(wall);
    yard.cam->SetEnabled(on);
    for (auto _ : state) yard.engine->Frame(1.0f / 60.0f);
    state.counters["camOffset_m"] = yard.cam->smoothCamOffset.Magnitude();
    state.SetLabel(std::string(on ? "camera following" : "camera off") + (wall ? ", wall behind" : ", clear view"));
}
BENCHMARK(BM_CameraFrame)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();

// The player's frame: the behaviour manager and locomotion (or aiming), the
// orbit camera with its collision pull-in, the animation of the character
// and its physics body, on one core and headless, in a small walled yard
// that holds nothing else, so the frame is the player's own cost (with the
// engine's per-frame overhead and the physics step of a near-empty world).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "game/ContentTextures.h"
#include "game/GameTypes.h"
#include "support/BenchLevel.h"
#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/input/InputModule.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Screen.h"
#include "platform/scene/Engine.h"
#include "platform/store/Prefs.h"
#include "player/AimBehaviour.h"
#include "player/BasicBehaviour.h"
#include "player/camera/ThirdPersonOrbitCam.h"

namespace {
struct Yard {
    std::unique_ptr<Engine> engine;
    SceneObject* player = nullptr;
    ThirdPersonOrbitCam* cam = nullptr;

    Yard() {
        RegisterAnimTypes();
        engine = OpenBenchEngine();
        RegisterContentTextures(engine->Assets());
        RegisterRenderAssets(engine->Assets());
        engine->AddModule(std::make_unique<InputModule>());
        engine->AddModule(std::make_unique<PhysicsWorld>());
        engine->AddModule(std::make_unique<AnimationSystem>());
        engine->AddModule(std::make_unique<AudioSystem>(AudioOptions{AudioOptions::Device::Silent}));
        Box({0, -0.5f, 0}, {40, 1, 40});
        // Walls 6 m out, so the camera behind a running player often meets one.
        Box({0, 1.5f, 6}, {12, 3, 0.5f});
        Box({0, 1.5f, -6}, {12, 3, 0.5f});
        Box({6, 1.5f, 0}, {0.5f, 3, 12});
        Box({-6, 1.5f, 0}, {0.5f, 3, 12});
        auto* t = engine->Assets().Load<Template>("templates/player/player");
        player = Instantiate(t, {0, 0, 0}, Quaternion::identity());
        SceneObject* camObj = engine->CreateObject("Main Camera");
        camObj->SetTag("MainCamera");
        camObj->AddComponent<Camera>();
        cam = camObj->AddComponent<ThirdPersonOrbitCam>();
        cam->player = player;
        engine->RunFrames(10, 1.0f / 60.0f);
    }
    void Box(Vector3 at, Vector3 size) {
        SceneObject* o = engine->CreateObject("Box");
        o->GetTransform().SetPosition(at);
        o->GetTransform().SetLocalScale(size);
        o->AddComponent<BoxCollider>();
    }
    // Runs forward on the gamepad's stick (the on-screen stick's stand-in)
    // while the camera turns, so the player circles the yard and meets walls.
    void Frame(int i) {
        cam->angleH += 1.5f;
        if (i == 0) InputModule::Current()->Inject(InputEvent::GamepadAxis(InputEvent::LeftY, -0.85f));
        engine->Frame(1.0f / 60.0f);
    }
};

void BM_PlayerFrameRunning(benchmark::State& state) {
    Yard yard;
    int i = 0;
    Vector3 start = yard.player->GetTransform().Position();
    float path = 0;
    for (auto _ : state) {
        yard.Frame(i++);
        Vector3 now = yard.player->GetTransform().Position();
        path += Vector3::Distance(start, now);
        start = now;
    }
    // Proof that it ran: the speed over the game time the frames covered.
    state.counters["speed_m_per_s"] = path / (i / 60.0f);
    state.SetLabel("locomotion, camera pull-in, animation, body; one frame of 1/60 s");
}
BENCHMARK(BM_PlayerFrameRunning)->Unit(benchmark::kMicrosecond);

void BM_PlayerFrameAiming(benchmark::State& state) {
    Yard yard;
    yard.player->GetComponent<AimBehaviour>()->SetAiming(true);
    yard.engine->RunFrames(30, 1.0f / 60.0f);
    int i = 0;
    for (auto _ : state) yard.Frame(i++);
    state.SetLabel("aim override, over-the-shoulder camera, aim turn; one frame of 1/60 s");
}
BENCHMARK(BM_PlayerFrameAiming)->Unit(benchmark::kMicrosecond);

// The same yard without the player and its camera: the engine's and the
// empty world's share of the frames above.
void BM_EmptyYardFrame(benchmark::State& state) {
    Yard yard;
    yard.engine->DestroyNow(yard.player);
    yard.engine->DestroyNow(&yard.cam->Owner());
    yard.engine->RunFrames(2, 1.0f / 60.0f);
    for (auto _ : state) yard.engine->Frame(1.0f / 60.0f);
}
BENCHMARK(BM_EmptyYardFrame)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();

#pragma once
// The sandbox level, headless, for benchmarks: every game type, real
// physics and a silent audio device, loaded and run for five frames.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "game/ContentTextures.h"
#include "game/GameTypes.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/log/Log.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/Screen.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Random.h"
#include "platform/store/Prefs.h"

struct BenchLevelOptions {
    // The headless renderer still plans each frame (its statistics are
    // kept); simulation figures leave it out.
    bool renderer = false;
    // Navigation and animation, which NPCs need.
    bool characters = false;
    // Seeds the random generator before the first frames, when set.
    bool seeded = false;
    uint32_t seed = 0;
};

// Where every benchmark starts: the game's types registered, the log quiet,
// an engine over the game's assets and a phone-sized screen.
inline std::unique_ptr<Engine> OpenBenchEngine() {
    Log::SetEchoLevel(LogLevel::Warning);
    Prefs::Close();
    RegisterGameTypes();
    EngineOptions o;
    const char* src = std::getenv("SANDBOX_SOURCE");
    o.assetsRoot = std::string(src ? src : ".") + "/assets";
    auto engine = std::make_unique<Engine>(o);
    Screen::Set(1280, 720);
    return engine;
}

struct BenchLevel {
    std::unique_ptr<Engine> engine;
    explicit BenchLevel(BenchLevelOptions options = {}) {
        engine = OpenBenchEngine();
        RegisterContentTextures(engine->Assets());
        engine->AddModule(std::make_unique<PhysicsWorld>());
        if (options.characters) {
            engine->AddModule(std::make_unique<NavigationSystem>());
            engine->AddModule(std::make_unique<AnimationSystem>());
        }
        engine->AddModule(std::make_unique<AudioSystem>(AudioOptions{AudioOptions::Device::Silent}));
        if (options.renderer) engine->AddModule(RenderModule::Headless());
        else RegisterRenderAssets(engine->Assets());
        engine->LoadSceneNow("scenes/sandbox", 1);
        if (options.seeded) Random::InitState(options.seed);
        engine->RunFrames(5, 1.0f / 60.0f);
    }
};

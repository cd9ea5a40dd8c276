// Saved scenes in the sandbox level: writing and reading a slot of 300
// spawned objects, 50 of them NPCs (the file, its atomic write and, for the
// load, removing the old scene and placing the saved one).
#include <benchmark/benchmark.h>

#include "ai/GroupManager.h"
#include "platform/scene/Template.h"
#include "saves/SceneSaves.h"
#include "support/BenchLevel.h"

namespace {
const char* const kProps[] = {"templates/props/wooden_crate", "templates/props/red_barrel", "templates/props/ball",
                              "templates/props/plank", "templates/props/traffic_cone", "templates/props/sandbag"};

struct Scene : BenchLevel {
    Scene() : BenchLevel({.characters = true}) {
        AssetStore& a = engine->Assets();
        for (int i = 0; i < 250; ++i) {
            SceneObject* o = Instantiate(a.Load<Template>(kProps[i % 6]),
                                         Vector3{-30.0f + (i % 25) * 2.5f, 0.6f + (i / 125) * 1.2f, -20.0f + (i / 25 % 10) * 3.0f},
                                         Quaternion::identity());
            if (GroupManager::Instance) GroupManager::Instance->AddToGroup(i % 3, o);
        }
        for (int i = 0; i < 50; ++i) {
            SceneObject* o = Instantiate(a.Load<Template>(i % 2 ? "templates/npc/rifleman" : "templates/npc/brawler"),
                                         Vector3{-20.0f + (i % 10) * 4.0f, 0, 12.0f + (i / 10) * 3.0f},
                                         Quaternion::identity());
            if (GroupManager::Instance) GroupManager::Instance->AddToGroup(i % 3, o);
        }
        engine->RunFrames(3, 1.0f / 60.0f);
    }
};

void BM_Save300Objects50Npcs(benchmark::State& state) {
    Scene scene;
    int objects = 0;
    for (auto _ : state) {
        SceneSaves::SaveResult r = SceneSaves::Save(*scene.engine, "bench");
        if (!r.ok) state.SkipWithError(r.error.c_str());
        objects = r.objects;
    }
    state.SetLabel(std::to_string(objects) + " objects");
}
BENCHMARK(BM_Save300Objects50Npcs)->Unit(benchmark::kMillisecond);

void BM_Load300Objects50Npcs(benchmark::State& state) {
    Scene scene;
    SceneSaves::Save(*scene.engine, "bench");
    int placed = 0;
    for (auto _ : state) {
        SceneSaves::LoadReport r = SceneSaves::Load(*scene.engine, "bench");
        placed = r.placed;
        state.PauseTiming();
        // Run a frame so the removed objects' memory goes, as it would in play.
        scene.engine->Frame(1.0f / 60.0f);
        state.ResumeTiming();
    }
    state.SetLabel(std::to_string(placed) + " objects placed");
}
BENCHMARK(BM_Load300Objects50Npcs)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();

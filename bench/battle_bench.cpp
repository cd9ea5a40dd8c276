// The standard battle: NPCs of the three kinds in three groups, fighting in
// the sandbox level among 300 props. Simulation cost per frame at 100 and at
// 200 NPCs, and the same 100-NPC battle with the optimizer on, once with the
// camera among the NPCs (all near) and once far away (all switched off);
// the level with its props alone is the baseline to subtract.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ai/EnemyHealth.h"
#include "ai/GroupManager.h"
#include "ai/optimizer/BotOptimizerHub.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Template.h"
#include "support/BenchLevel.h"

namespace {
constexpr float kFrame = 1.0f / 60.0f;

struct Battle {
    std::unique_ptr<Engine> engine;
    std::vector<Ref<SceneObject>> npcs;

    Battle() : engine(std::move(BenchLevel({.characters = true, .seeded = true, .seed = 7}).engine)) {}
    Template* Load(const std::string& id) { return engine->Assets().Load<Template>(id); }
    SceneObject* Place(Template* t, Vector3 at, Quaternion r = Quaternion::identity()) {
        SceneObject* o = Instantiate(t, at, r);
        if (o && !Physics::PushOutOfScenery(*o)) {
            engine->DestroyNow(o);
            return nullptr;
        }
        return o;
    }
    // 300 props of the inert kinds, scattered over the level at a fixed seed.
    int props = 0;
    void Props() {
        const char* kinds[] = {"wooden_crate", "metal_crate", "sandbag", "plank", "traffic_cone", "ball"};
        int placed = 0;
        for (int i = 0; placed < 300 && i < 2000; ++i) {
            Vector3 at{Random::Range(-50.0f, 50.0f), 0.5f, Random::Range(-50.0f, 50.0f)};
            if (Place(Load(std::string("templates/props/") + kinds[i % 6]), at)) ++placed;
        }
        props = placed;
        engine->RunFrames(60, kFrame);  // let them settle
    }
    // `count` NPCs in three groups on three sides of the level, facing its middle.
    void Npcs(int count) {
        const char* kinds[] = {"rifleman", "pistol_fighter", "brawler"};
        for (int i = 0; i < count; ++i) {
            int group = i % 3;
            int k = i / 3;
            float angle = 2.0f * 3.14159265f * static_cast<float>(group) / 3.0f;
            Vector3 centre{30.0f * std::cos(angle), 0.1f, 30.0f * std::sin(angle)};
            Vector3 inward = (Vector3{0, 0.1f, 0} - centre).Normalized();
            Vector3 across{-inward.z, 0, inward.x};
            Vector3 at = centre + across * (static_cast<float>(k % 10) - 4.5f) * 1.8f - inward * static_cast<float>(k / 10) * 1.8f;
            SceneObject* o = nullptr;
            for (int attempt = 0; attempt < 4 && !o; ++attempt)
                o = Place(Load(std::string("templates/npc/") + kinds[(i / 3) % 3]), at + across * 0.7f * attempt,
                          Quaternion::LookRotation(inward));
            if (!o) continue;
            GroupManager::Instance->AddToGroup(group, o);
            npcs.emplace_back(o);
        }
    }
    int Standing() const {
        int n = 0;
        for (auto& r : npcs)
            if (SceneObject* o = r.Get())
                if (auto* h = o->GetComponent<EnemyAI::EnemyHealth>()) n += !h->dead;
        return n;
    }
    // The scene's optimizer hub, measuring from a point of view that stands
    // still at `eye` (the level's camera follows the player, so it cannot
    // be parked far away).
    void Optimizer(Vector3 eye) {
        SceneObject* view = engine->CreateObject("Bench Eye");
        view->GetTransform().SetPosition(eye);
        if (BotOptimizerHub* hub = BotOptimizerHub::Instance()) hub->Configure(60, view);
    }
};

// Runs the battle for two seconds of game time (they find each other) and
// then times frames; the NPCs still standing at the end are reported.
void TimeBattle(benchmark::State& state, Battle& b) {
    b.engine->RunFrames(120, kFrame);
    for (auto _ : state) b.engine->Frame(kFrame);
    state.counters["npcs"] = static_cast<double>(b.npcs.size());
    state.counters["standing"] = b.Standing();
    state.counters["props"] = b.props;
}

void BM_LevelWithPropsPerFrame(benchmark::State& state) {
    Battle b;
    b.Props();
    TimeBattle(state, b);
    state.SetLabel("the level and its 300 props, no NPCs: the baseline");
}
BENCHMARK(BM_LevelWithPropsPerFrame)->Unit(benchmark::kMillisecond);

void BM_BattlePerFrame(benchmark::State& state) {
    Battle b;
    b.Props();
    b.Npcs(static_cast<int>(state.range(0)));
    // The camera far above the middle, within the optimizer's reach of everyone.
    b.Optimizer({0, 30, 0});
    TimeBattle(state, b);
    state.SetLabel("three groups fighting among 300 props, headless");
}
BENCHMARK(BM_BattlePerFrame)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_BattleOptimizedFarPerFrame(benchmark::State& state) {
    Battle b;
    b.Props();
    b.Npcs(100);
    b.Optimizer({0, 30, 1000});
    TimeBattle(state, b);
    state.SetLabel("100 NPCs, the camera 1000 units away: every NPC switched off");
}
BENCHMARK(BM_BattleOptimizedFarPerFrame)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();

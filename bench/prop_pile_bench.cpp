// Physics frame costs with the game's own props in the sandbox level: a pile
// of 500 (and 1000) props tumbling onto each other, the first frame after
// placing 1000 props, and an explosion frame. Every allocation made by the
// program is counted, so per-frame figures show what the frame allocates.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "platform/physics/PhysicsBody.h"
#include "platform/scene/Template.h"
#include "support/BenchLevel.h"

namespace {
std::atomic<long long> gAllocations{0};
}

void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

using Level = BenchLevel;

// Inert props only (nothing that explodes or breaks), so the pile stays a pile.
const char* kProps[] = {"templates/props/wooden_crate", "templates/props/metal_crate", "templates/props/sandbag",
                        "templates/props/ball", "templates/props/traffic_cone", "templates/props/plank"};

// `count` props in a loose grid 8 x 8 per layer over a 12 x 12 patch, layer
// upon layer, slightly turned so they tumble into a heap.
void PlacePile(Engine& e, int count, std::mt19937& rng) {
    std::vector<Template*> ts;
    for (const char* id : kProps) ts.push_back(e.Assets().Load<Template>(id));
    std::uniform_real_distribution<float> jitter(-0.2f, 0.2f), angle(0.0f, 360.0f);
    const int perRow = 8;
    for (int i = 0; i < count; ++i) {
        int layer = i / (perRow * perRow), cell = i % (perRow * perRow);
        Vector3 p(-6.0f + (cell % perRow) * 1.5f + jitter(rng), 1.0f + layer * 1.5f,
                  -6.0f + (cell / perRow) * 1.5f + jitter(rng));
        Instantiate(ts[i % ts.size()], p, Quaternion::Euler(jitter(rng) * 50, angle(rng), jitter(rng) * 50));
    }
}

// Frames of one physics step each over the pile's first ten seconds.
void BM_GamePropPile(benchmark::State& state) {
    Level level;
    std::mt19937 rng(7);
    PlacePile(*level.engine, static_cast<int>(state.range(0)), rng);
    level.engine->Frame(Engine::kPhysicsStep);
    long long a0 = gAllocations.load();
    for (auto _ : state) level.engine->Frame(Engine::kPhysicsStep);
    state.counters["allocs_per_frame"] =
        static_cast<double>(gAllocations.load() - a0) / static_cast<double>(state.iterations());
    state.counters["bodies"] = static_cast<double>(level.engine->FindObjectsOfType<PhysicsBody>().size());
}
BENCHMARK(BM_GamePropPile)->Unit(benchmark::kMillisecond)->Iterations(500)->Arg(500)->Arg(1000);

// Placing 1000 props in one frame and running that frame: the structure pass
// (every new collider and body joins the world) and the first step.
void BM_FirstFrameAfterPlacing1000(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Level level;
        std::mt19937 rng(3);
        PlacePile(*level.engine, 1000, rng);
        state.ResumeTiming();
        level.engine->Frame(Engine::kPhysicsStep);
    }
}
BENCHMARK(BM_FirstFrameAfterPlacing1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// 300 settled crates and barrels, then a barrel goes off in their middle: the
// worst frame of the next second (explosion pushes, destroyed barrels, new
// debris and chained blasts).
void BM_ExplosionFrames(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Level level;
        auto* crate = level.engine->Assets().Load<Template>("templates/props/wooden_crate");
        auto* barrel = level.engine->Assets().Load<Template>("templates/props/red_barrel");
        SceneObject* first = nullptr;
        for (int i = 0; i < 300; ++i) {
            Vector3 p{-15.0f + (i % 15) * 2.0f, 0.6f, -15.0f + (i / 15) * 1.5f};
            SceneObject* o = Instantiate(i % 5 == 0 ? barrel : crate, p, Quaternion::identity());
            if (i == 155) first = o;  // a barrel near the middle
        }
        level.engine->RunFrames(60, 1.0f / 60.0f);
        Ref<SceneObject> spark(first);
        state.ResumeTiming();
        if (spark) spark->SendMessageUpwards("Explode");
        double worst = 0, total = 0;
        for (int f = 0; f < 60; ++f) {
            auto t0 = Clock::now();
            level.engine->Frame(1.0f / 60.0f);
            double ms = MsSince(t0);
            worst = std::max(worst, ms);
            total += ms;
        }
        state.counters["worst_frame_ms"] = worst;
        state.counters["mean_frame_ms"] = total / 60;
    }
}
BENCHMARK(BM_ExplosionFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

// Spawner and explosive costs in the sandbox level: the preview sweep with
// 300 props about, spawning 300 props one per frame, and a 200-barrel chain.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <string>

#include "health/RedBarrel.h"
#include "platform/render/Camera.h"
#include "spawner/ObjectSpawner.h"
#include "support/BenchLevel.h"

namespace {
// Times spawner and barrel work in a sandbox level that each benchmark builds for itself. The
// preview benchmark keeps one level and repeats a single call, while the other two build a new
// level per iteration with the timer paused, then step engine frames and time each with a steady
// clock. Those per-frame times, along with memory and page fault figures, are reported as counters
// beside the benchmark's own total. The spawner is reached through its global instance, so a level
// must exist first.
struct Level : BenchLevel {
    explicit Level(bool withRenderer = true) : BenchLevel({.renderer = withRenderer}) {}
    ObjectSpawner& Spawner() { return *ObjectSpawner::Instance; }
};

// Reads the file word by word: for "VmRSS: 20480 kB" the word after the key gives 20480. Returns 0
// when the file cannot be opened or has no such key, as on systems without /proc.
long ResidentKb() {
    std::ifstream in("/proc/self/status");
    std::string key;
    long kb = 0;
    while (in >> key) {
        if (key == "VmRSS:") {
            in >> kb;
            break;
        }
    }
    return kb;
}

void BM_PreviewSweepWith300Props(benchmark::State& state) {
    Level level;
    auto* crate = level.engine->Assets().Load<Template>("templates/props/wooden_crate");
    // Three layers of 20 x 5, 100 props each. Prop 145 is layer 1, row 7 % 5 = 2, column 5, which
    // puts it at (-15, 1.6, -14).
    for (int i = 0; i < 300; ++i)
        Instantiate(crate, Vector3{-30.0f + (i % 20) * 3.0f, 0.5f + (i / 100) * 1.1f, -20.0f + (i / 20 % 5) * 3.0f},
                    Quaternion::identity());
    level.engine->RunFrames(30, 1.0f / 60.0f);
    // Placed after the settling frames, and no frame runs later, so every sweep starts from the
    // same view. The position must be set before LookAt, which turns the camera from where it
    // stands.
    Camera::Main()->GetTransform().SetPosition({0, 3, -30});
    Camera::Main()->GetTransform().LookAt({0, 0.5f, -15});
    for (auto _ : state) level.Spawner().UpdatePreviewPosition();
    state.SetLabel("one box sweep from the screen centre, 10 units");
}
BENCHMARK(BM_PreviewSweepWith300Props)->Unit(benchmark::kMicrosecond);

void BM_Spawn300PropsOnePerFrame(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Level level;
        ObjectSpawner& s = level.Spawner();
        Transform& cam = Camera::Main()->GetTransform();
        state.ResumeTiming();
        double lastFrame = 0;
        for (int i = 0; i < 300; ++i) {
            // Each spawn gets its own spot on a 30 x 10 grid of camera positions. Looking down at
            // 45 degrees from height 4, the view line reaches y = 0 four units further along z.
            cam.SetPosition({-40.0f + (i % 30) * 2.7f, 4, -40.0f + (i / 30) * 6.0f});
            cam.LookAt(cam.Position() + Vector3{0, -1, 1});
            s.SpawnObject();
            auto t0 = std::chrono::steady_clock::now();
            level.engine->Frame(1.0f / 60.0f);
            // Overwritten on each pass, so it ends as the frame after the 300th spawn. SpawnObject
            // itself runs before t0 and is not in it.
            lastFrame = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        }
        // The cost of a frame once all 300 are in the world.
        double settled = 0;
        for (int i = 0; i < 30; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            level.engine->Frame(1.0f / 60.0f);
            settled += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        }
        state.counters["last_spawn_frame_ms"] = lastFrame;
        state.counters["frame_ms_with_300"] = settled / 30;
        state.counters["resident_MB"] = ResidentKb() / 1024.0;
    }
}
BENCHMARK(BM_Spawn300PropsOnePerFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BarrelChain200(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Level level(state.range(0) != 0);
        auto* t = level.engine->Assets().Load<Template>("templates/props/red_barrel");
        // Refs, not raw pointers, because barrels can be destroyed during the chain and the count
        // below must be able to test for that.
        std::vector<Ref<RedBarrel>> barrels;
        for (int i = 0; i < 200; ++i)
            barrels.emplace_back(Instantiate(t, Vector3{-40.0f + (i % 20) * 3.0f, 0.6f, -30.0f + (i / 20) * 3.0f},
                                          Quaternion::identity())
                                  ->GetComponent<RedBarrel>());
        level.engine->RunFrames(30, 1.0f / 60.0f);
        state.ResumeTiming();
        double start = level.engine->GameTime(), worst = 0, last = 0, total = 0;
        int exploded = 0;
        // New memory touched during the chain shows up as minor page faults.
        rusage before{}, after{};
        // The figures are running totals for the whole process, so only the difference between the
        // two readings belongs to the chain.
        getrusage(RUSAGE_SELF, &before);
        // Barrel 0 was placed at the corner of the 20 x 10 grid, so the chain has to spread across
        // the whole field from there.
        barrels[0]->Owner().SendMessageUpwards("HitCallback", HealthManager::DamageInfo({}, {}, 1, nullptr, nullptr));
        for (int f = 0; f < 600; ++f) {
            auto t0 = std::chrono::steady_clock::now();
            level.engine->Frame(1.0f / 60.0f);
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            worst = std::max(worst, ms);
            total += ms;
            int now = 0;
            for (auto& b : barrels) now += b ? b->explode : 1;  // gone counts as exploded
            // Compared with the previous frame's count before that is updated, so last keeps the
            // game time, not wall time, of the latest new explosion. It stays 0 if the count never
            // rises, and cannot pass the 600 frames, about 10 s.
            if (now > exploded) last = level.engine->GameTime() - start;
            exploded = now;
        }
        getrusage(RUSAGE_SELF, &after);
        state.counters["worst_frame_ms"] = worst;
        state.counters["mean_frame_ms"] = total / 600;
        state.counters["page_faults"] = static_cast<double>(after.ru_minflt - before.ru_minflt);
        state.counters["chain_seconds"] = last;
        state.counters["exploded"] = exploded;
    }
}
// Argument: 0 simulation only, 1 with the headless renderer's frame planning.
BENCHMARK(BM_BarrelChain200)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(0)->Arg(1);
}  // namespace

BENCHMARK_MAIN();

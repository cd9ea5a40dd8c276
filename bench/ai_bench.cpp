// NPC costs in the sandbox level: a crowd of 100 standing NPCs (brains,
// bodies, animation, health bars) per frame, building the cover index, and
// one cover search with 100 NPCs about.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "ai/CoverLookup.h"
#include "ai/GeneralStats.h"
#include "ai/StateController.h"
#include "support/BenchLevel.h"

namespace {
using namespace EnemyAI;

// Measures NPC work in the sandbox level by running whole engine frames, or single cover calls,
// inside the timed loop. Each benchmark opens its own Level, so no objects carry over from one to
// the next. Crowd fills that level and hands back the controllers, and untimed frames follow
// before the measuring starts. The run without NPCs uses the same warm-up and frame length, so its
// figure can be subtracted from the crowd's.
struct Level : BenchLevel {
    Level() : BenchLevel({.characters = true}) {}
    // 100 NPCs of the three kinds on a 10 x 10 grid in the open middle of the level.
    std::vector<StateController*> Crowd() {
        const char* kinds[] = {"rifleman", "pistol_fighter", "brawler"};
        std::vector<StateController*> out;
        for (int i = 0; i < 100; ++i) {
            auto* t = engine->Assets().Load<Template>(std::string("templates/npc/") + kinds[i % 3]);
            // Index 44 lands in column 4, row 4, at x = -1.5 and z = -1.5. The rows rely on i / 10
            // being an integer division.
            SceneObject* npc = Instantiate(t, {-13.5f + (i % 10) * 3.0f, 0, -13.5f + (i / 10) * 3.0f},
                                           Quaternion::identity());
            out.push_back(npc->GetComponent<StateController>());
        }
        return out;
    }
};

void BM_HundredStandingNpcsPerFrame(benchmark::State& state) {
    Level level;
    auto crowd = level.Crowd();
    level.engine->RunFrames(60, 1.0f / 60.0f);
    for (auto _ : state) level.engine->Frame(1.0f / 60.0f);
    state.SetLabel("the level's frame with 100 NPCs, headless, no renderer");
}
BENCHMARK(BM_HundredStandingNpcsPerFrame)->Unit(benchmark::kMillisecond);

void BM_EmptyLevelPerFrame(benchmark::State& state) {
    Level level;
    level.engine->RunFrames(60, 1.0f / 60.0f);
    for (auto _ : state) level.engine->Frame(1.0f / 60.0f);
    state.SetLabel("the same level without NPCs, to subtract");
}
BENCHMARK(BM_EmptyLevelPerFrame)->Unit(benchmark::kMillisecond);

void BM_BuildCoverIndex(benchmark::State& state) {
    Level level;
    auto* stats = level.engine->Assets().Load<GeneralStats>("ai/stats/rifleman_general");
    size_t spots = 0, covers = 0;
    for (auto _ : state) {
        SceneObject* holder = level.engine->CreateObject("Index");
        auto* index = holder->AddComponent<CoverLookup>();
        index->Setup(stats->coverMask);
        covers = index->Covers().size();
        // Reset for each build, so the counter reports the spots of one index and not a sum over
        // iterations.
        spots = 0;
        for (auto& s : index->AllCoverSpots()) spots += s.size();
        state.PauseTiming();
        // Removal stays out of the timing, but must come before the next pass so that indexes do
        // not pile up.
        DestroyNow(holder);
        state.ResumeTiming();
    }
    state.counters["covers"] = static_cast<double>(covers);
    state.counters["spots"] = static_cast<double>(spots);
}
BENCHMARK(BM_BuildCoverIndex)->Unit(benchmark::kMillisecond);

void BM_BestCoverSpotAmongHundredNpcs(benchmark::State& state) {
    Level level;
    auto crowd = level.Crowd();
    level.engine->RunFrames(2, 1.0f / 60.0f);
    StateController* asker = crowd[44];
    asker->personalTarget = {6, 0, 14};  // across the cover blocks north of the crowd
    int found = 0;
    for (auto _ : state) {
        auto best = asker->coverLookup->GetBestCoverSpot(*asker);
        // A first value of -1 counts as no spot. The counter below reduces the tally to 1 if a
        // search succeeded, otherwise 0.
        found += best.first != -1;
        benchmark::DoNotOptimize(best);
    }
    state.counters["found"] = found > 0;
}
BENCHMARK(BM_BestCoverSpotAmongHundredNpcs)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();

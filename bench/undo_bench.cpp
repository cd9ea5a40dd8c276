// Undo costs in the sandbox level: bringing back a removal of 100 crates at
// once (each made again from its template with its pose, group and state).
#include <benchmark/benchmark.h>

#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "sandboxtools/UndoHistory.h"
#include "spawner/ToolHistory.h"
#include "support/BenchLevel.h"

namespace {
void BM_UndoRemovalOf100Crates(benchmark::State& state) {
    BenchLevel level;
    auto* crate = level.engine->Assets().Load<Template>("templates/props/wooden_crate");
    UndoHistory& h = UndoHistory::Get();
    h.Install();
    h.Clear();
    // One step that took 100 crates away, as a removal reports them.
    h.BeginGroup();
    for (int i = 0; i < 100; ++i) {
        SceneObject* o = Instantiate(
            crate, Vector3{-30.0f + (i % 20) * 3.0f, 0.5f, -20.0f + (i / 20) * 3.0f}, Quaternion::identity());
        ToolHistory::Removing(*o);
        Destroy(o);
    }
    h.EndGroup();
    level.engine->RunFrames(1, 1.0f / 60.0f);
    auto live = [&] {
        int n = 0;
        Scene& scene = level.engine->ActiveScene();
        for (int i = 0; i < scene.RootCount(); ++i)
            n += scene.Root(i)->name == "Wooden Crate" && scene.Root(i)->Layer() == 0 && !scene.Root(i)->IsDestroying();
        return n;
    };
    int before = live();
    for (auto _ : state) {
        h.Undo();  // the 100 come back
        state.PauseTiming();
        if (live() != before + 100) {
            state.SkipWithError("the undo did not bring the 100 crates back");
            break;
        }
        h.Redo();  // and go again (at the end of the frame)
        level.engine->RunFrames(1, 1.0f / 60.0f);
        state.ResumeTiming();
    }
    state.SetLabel("one undo step bringing back 100 removed crates");
}
BENCHMARK(BM_UndoRemovalOf100Crates)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();

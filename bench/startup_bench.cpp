// Start-up of the sandbox level, headless, to the end of its first frame:
// the steps the executable takes (preferences, type registration, the app
// with every module, the scene load with its navigation bake, one frame),
// timed from the first of them to the end of that frame. Tearing the run
// down is not counted.
//
//   without mesh cache  no folder for kept navigation meshes: every start bakes
//   first start         the data folder holds no kept mesh yet: bake and keep it
//   second start        the mesh kept by an earlier start is there
//
// The data folder is a temporary one (through XDG_DATA_HOME, which the
// preference store reads), so nothing reaches the user's own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "game/ContentTextures.h"
#include "game/GameTypes.h"
#include "platform/app/App.h"
#include "platform/log/Log.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/scene/Engine.h"
#include "platform/store/Prefs.h"

namespace fs = std::filesystem;

namespace {
fs::path SourceRoot() {
    if (const char* s = std::getenv("SANDBOX_SOURCE"); s && *s) return s;
    return fs::path(__FILE__).parent_path().parent_path();
}

// A data folder of this run's own, made before the first start and removed
// by main() once the benchmarks are done.
struct DataFolder {
    fs::path root;
    DataFolder() {
        root = fs::temp_directory_path() / ("sandbox-startup-bench-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        ::setenv("XDG_DATA_HOME", root.c_str(), 1);
        Log::SetEchoLevel(LogLevel::Error);
    }
    fs::path NavCache() const { return Prefs::DataFolder() / "navmesh"; }
};
DataFolder& Data() {
    static DataFolder d;
    return d;
}

// Off: no folder for kept meshes at all, so every start bakes and writes nothing.
bool useCache = true;

// One start as the executable makes it; returns the seconds to the end of
// the first frame, or a negative number when the level did not load.
double StartOnce() {
    using Clock = std::chrono::steady_clock;
    double seconds = -1;
    auto t0 = Clock::now();
    Prefs::Open(Prefs::DefaultFile());
    NavigationSystem::SetDefaultCacheFolder(useCache ? Data().NavCache() : fs::path{});
    RegisterGameTypes();
    AppOptions o;
    o.headless = true;
    o.assets = SourceRoot() / "assets";
    o.scene = "scenes/sandbox";
    o.run = [&](Engine& engine) {
        engine.Frame(1.0f / 60.0f);
        seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        return 0;
    };
    App app(o);
    RegisterContentTextures(app.GetEngine().Assets());
    if (app.Run() != 0) return -1;
    return seconds;
}

enum class Cache { Off, Empty, Kept };

void Run(benchmark::State& state, Cache cache) {
    Data();
    std::error_code ec;
    fs::remove_all(Data().NavCache(), ec);
    bool keepCache = cache == Cache::Kept;
    useCache = cache != Cache::Off;
    if (keepCache && StartOnce() < 0) {
        state.SkipWithError("scenes/sandbox did not load");
        return;
    }
    for (auto _ : state) {
        if (cache == Cache::Empty) fs::remove_all(Data().NavCache(), ec);
        double s = StartOnce();
        if (s < 0) {
            state.SkipWithError("scenes/sandbox did not load");
            return;
        }
        state.SetIterationTime(s);
    }
}

void BM_StartupWithoutMeshCache(benchmark::State& state) { Run(state, Cache::Off); }
void BM_StartupFirst(benchmark::State& state) { Run(state, Cache::Empty); }
void BM_StartupSecond(benchmark::State& state) { Run(state, Cache::Kept); }
BENCHMARK(BM_StartupWithoutMeshCache)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_StartupFirst)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_StartupSecond)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    fs::path root = Data().root;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Prefs::Close();
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}

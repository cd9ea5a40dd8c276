// Preference store costs: opening a file of many keys, and one change
// written back (the whole file, flushed and renamed) with many keys or with
// one large value in the store.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/log/Log.h"
#include "platform/store/Prefs.h"

namespace fs = std::filesystem;

namespace {
struct Folder {
    fs::path path;
    Folder() {
        path = fs::temp_directory_path() / ("store-bench-" + std::to_string(::getpid()));
        fs::create_directories(path);
        Log::SetEcho(false);
    }
    ~Folder() {
        Prefs::Close();
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};
Folder& Temp() {
    static Folder f;
    return f;
}

fs::path FileOfKeys(int keys) {
    fs::path file = Temp().path / ("keys-" + std::to_string(keys) + ".json");
    if (!fs::exists(file)) {
        std::ofstream out(file);
        out << '{';
        for (int i = 0; i < keys; ++i) out << (i ? "," : "") << "\"key" << i << "\":" << i;
        out << '}';
    }
    return file;
}

void BM_OpenFileOfKeys(benchmark::State& state) {
    fs::path file = FileOfKeys(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Prefs::Open(file);
        benchmark::DoNotOptimize(Prefs::HasKey("key1"));
    }
    Prefs::Close();
}
BENCHMARK(BM_OpenFileOfKeys)->Arg(5000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_WriteOneChangeWithKeys(benchmark::State& state) {
    fs::path file = FileOfKeys(static_cast<int>(state.range(0)));
    fs::path copy = Temp().path / "write-keys.json";
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    Prefs::Open(copy);
    int i = 0;
    for (auto _ : state) Prefs::SetInt("runs", ++i);
    Prefs::Close();
}
BENCHMARK(BM_WriteOneChangeWithKeys)->Arg(50000)->Unit(benchmark::kMillisecond);

// The largest store that is still written: one value of 3 MiB.
void BM_WriteOneChangeWithALargeValue(benchmark::State& state) {
    fs::path file = Temp().path / "write-large.json";
    fs::remove(file);
    Prefs::Open(file);
    Prefs::SetString("SpawnerData", std::string(3u << 20, 'a'));
    int i = 0;
    for (auto _ : state) Prefs::SetInt("runs", ++i);
    Prefs::Close();
}
BENCHMARK(BM_WriteOneChangeWithALargeValue)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();

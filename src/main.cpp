// The sandbox executable: opens the game on the main menu, or runs it
// headless for a number of frames, or writes a screenshot of the first frames.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "game/ContentTextures.h"
#include "game/GameTypes.h"
#include "game/ScenarioCommands.h"
#include "game/ScenarioRunner.h"
#include "game/StartLevel.h"
#include "game/modes/RunModes.h"
#include "platform/scene/Engine.h"
#include "platform/app/App.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/store/Prefs.h"

namespace {
struct Args {
    AppOptions app;
    std::string prefs;
    std::string data;
    std::string scenario;
    run_modes::Request modes;
};

// One command-line option: its name, whether it takes a value, and what it sets.
struct Option {
    const char* name;
    const char* valueName;  // null for a flag
    std::function<void(Args&, const char* value)> apply;
};

const std::vector<Option>& Options() {
    static const std::vector<Option> options = {
        {"--headless", nullptr, [](Args& a, const char*) { a.app.headless = true; }},
        {"--frames", "N", [](Args& a, const char* v) { a.app.frames = std::atoi(v); }},
        {"--seed", "N", [](Args& a, const char* v) { a.app.seed = static_cast<uint32_t>(std::strtoul(v, nullptr, 10)); }},
        {"--prefs", "FILE", [](Args& a, const char* v) { a.prefs = v; }},
        {"--data", "DIR", [](Args& a, const char* v) { a.data = v; }},
        {"--assets", "DIR", [](Args& a, const char* v) { a.app.assets = v; }},
        {"--screenshot", "FILE", [](Args& a, const char* v) { a.app.screenshot = v; }},
        {"--scene", "ID", [](Args& a, const char* v) { a.app.scene = v; }},
        {"--width", "N", [](Args& a, const char* v) { a.app.width = std::atoi(v); }},
        {"--height", "N", [](Args& a, const char* v) { a.app.height = std::atoi(v); }},
        {"--scenario", "FILE", [](Args& a, const char* v) { a.scenario = v; }},
        {"--record", "FILE", [](Args& a, const char* v) { a.modes.record = v; }},
        {"--replay", "FILE", [](Args& a, const char* v) { a.modes.replay = v; }},
        {"--odds", "FILE", [](Args& a, const char* v) { a.modes.odds = v; }},
        {"--runs", "N", [](Args& a, const char* v) { a.modes.runs = std::atoi(v); }},
        {"--plot", "FILE", [](Args& a, const char* v) { a.modes.plot = v; }},
        {"--odds-worker", "FILE", [](Args& a, const char* v) { a.modes.oddsWorker = v; }},
        // Not a number, or below 0: NaN, which the soak refuses (a negative
        // value would read as "no soak asked for").
        {"--soak", "SECONDS", [](Args& a, const char* v) {
             char* end = nullptr;
             const double seconds = std::strtod(v, &end);
             a.modes.soakSeconds = end != v && *end == '\0' && seconds >= 0 ? seconds : std::nan("");
         }},
        {"--npcs", "N", [](Args& a, const char* v) { a.modes.npcs = std::atoi(v); }},
        {"--keep-going", nullptr, [](Args& a, const char*) { a.modes.keepGoing = true; }},
    };
    return options;
}

void Usage() {
    std::string line = "usage: sandbox";
    for (const Option& o : Options())
        line += std::string(" [") + o.name + (o.valueName ? std::string(" ") + o.valueName : "") + "]";
    std::fprintf(stderr, "%s\n", line.c_str());
}

bool Parse(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        std::string_view s = argv[i];
        if (s == "--help" || s == "-h") {
            Usage();
            std::exit(0);
        }
        const Option* found = nullptr;
        for (const Option& o : Options())
            if (s == o.name) found = &o;
        if (!found) {
            std::fprintf(stderr, "sandbox: unknown argument \"%s\"\n", argv[i]);
            Usage();
            return false;
        }
        const char* value = nullptr;
        if (found->valueName) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "sandbox: %s needs a value (%s)\n", found->name, found->valueName);
                return false;
            }
            value = argv[++i];
        }
        found->apply(a, value);
    }
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    Args args;
    if (!Parse(argc, argv, args)) return 2;
    args.modes.self = argv[0];
    args.modes.scenario = args.scenario;
    // --odds runs its fights in worker processes: no app of its own.
    if (int code = run_modes::RunOdds(args.modes, args.app); code != run_modes::kGoOn) return code;
    // The data folder holds the preferences (unless --prefs names a file),
    // the analytics events and caches.
    if (!args.data.empty()) Prefs::SetDataFolder(args.data);
    // A refused file is reported by the store; the run goes on in memory.
    Prefs::Open(args.prefs.empty() ? Prefs::DefaultFile() : std::filesystem::path(args.prefs));
    // Baked navigation meshes are kept there too: an unchanged level skips its bake.
    NavigationSystem::SetDefaultCacheFolder(Prefs::DataFolder() / "navmesh");
    RegisterGameTypes();
    if (!args.scenario.empty()) {
        std::string file = args.scenario;
        // Named with --scene, the start scene is where the scenario runs (the
        // main menu, say); the default start goes past the menu to the level.
        if (!args.app.scene.empty()) StartLevel::StayInStartScene();
        args.app.run = [file](Engine& engine) {
            ScenarioRunner runner(engine);
            RegisterScenarioCommands(runner);
            return runner.RunFile(file, std::cout, std::cerr);
        };
    }
    for (auto prepare : {run_modes::PrepareOddsWorker, run_modes::PrepareSoak, run_modes::PrepareRecordOrReplay})
        if (int code = prepare(args.modes, args.app); code != run_modes::kGoOn) return code;
    App app(args.app);
    RegisterContentTextures(app.GetEngine().Assets());
    return app.Run();
}

// --soak SECONDS [--npcs N] [--seed S] [--frames F]: the app runs the soak
// driver (src/game/soak) in place of its frame loop.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "game/modes/RunModes.h"
#include "game/soak/SoakDriver.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/store/Prefs.h"

namespace run_modes {
namespace {
// More NPCs than this are no longer a soak of the game but of the machine.
constexpr int kMaxSoakNpcs = 400;

// A fresh data folder under the system's temporary folder: the soak's saves,
// preferences and navigation cache start empty every run (so a seed replays
// the same run) and never land in the player's own data folder.
std::filesystem::path FreshDataFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sandbox-soak-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}
}  // namespace

int PrepareSoak(const Request& request, AppOptions& app) {
    if (request.soakSeconds < 0) {
        if (request.npcs != 0 || request.keepGoing) {
            std::fprintf(stderr, "sandbox: --npcs and --keep-going go with --soak\n");
            return 2;
        }
        return kGoOn;
    }
    if (!std::isfinite(request.soakSeconds) || request.soakSeconds <= 0) {
        std::fprintf(stderr, "sandbox: --soak takes the wall seconds to run for, a number above 0\n");
        return 2;
    }
    if (request.npcs < 0 || request.npcs > kMaxSoakNpcs) {
        std::fprintf(stderr, "sandbox: --npcs takes a whole number from 0 to %d\n", kMaxSoakNpcs);
        return 2;
    }
    if (!request.scenario.empty() || !request.record.empty() || !request.replay.empty() ||
        !request.oddsWorker.empty() || !app.screenshot.empty()) {
        std::fprintf(stderr, "sandbox: --soak runs on its own (not with --scenario, --record, --replay or --screenshot)\n");
        return 2;
    }
    std::filesystem::path data = FreshDataFolder();
    if (data.empty()) {
        std::fprintf(stderr, "sandbox: --soak could not make a data folder of its own under %s\n",
                     std::filesystem::temp_directory_path().string().c_str());
        return 1;
    }
    Prefs::SetDataFolder(data);
    Prefs::Open(data / "prefs.json");
    NavigationSystem::SetDefaultCacheFolder(data / "navmesh");
    SoakOptions options;
    options.seed = app.seed;
    options.seconds = request.soakSeconds;
    options.frames = app.frames;
    options.npcs = request.npcs;
    options.keepGoing = request.keepGoing;
    options.command = request.self + (app.headless ? " --headless" : "");
    app.run = [options, data](Engine& engine) {
        int code = SoakDriver(engine, options, std::cout).Run();
        // What the game writes while it shuts down stays in memory.
        Prefs::Close();
        std::error_code ignored;
        std::filesystem::remove_all(data, ignored);
        return code;
    };
    return kGoOn;
}
}  // namespace run_modes

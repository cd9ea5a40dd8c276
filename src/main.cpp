// The sandbox executable: opens the game on the main menu, or runs it
// headless for a number of frames.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/GameTypes.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/store/Prefs.h"

namespace {
struct Args {
    bool headless = false;
    int frames = -1;
    uint32_t seed = 12345;
    std::string prefs;
    std::string assets = "assets";
};

void Usage() {
    std::fprintf(stderr,
                 "usage: sandbox [--headless] [--frames N] [--seed N] [--prefs FILE] [--assets DIR]\n");
}

bool Parse(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        std::string_view s = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "sandbox: %s needs a value\n", what);
                return nullptr;
            }
            return argv[++i];
        };
        if (s == "--headless") {
            a.headless = true;
        } else if (s == "--frames") {
            const char* v = value("--frames");
            if (!v) return false;
            a.frames = std::atoi(v);
        } else if (s == "--seed") {
            const char* v = value("--seed");
            if (!v) return false;
            a.seed = static_cast<uint32_t>(std::strtoul(v, nullptr, 10));
        } else if (s == "--prefs") {
            const char* v = value("--prefs");
            if (!v) return false;
            a.prefs = v;
        } else if (s == "--assets") {
            const char* v = value("--assets");
            if (!v) return false;
            a.assets = v;
        } else if (s == "--help" || s == "-h") {
            Usage();
            std::exit(0);
        } else {
            std::fprintf(stderr, "sandbox: unknown argument \"%s\"\n", argv[i]);
            Usage();
            return false;
        }
    }
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    Args args;
    if (!Parse(argc, argv, args)) return 2;
    Prefs::Open(args.prefs.empty() ? Prefs::DefaultFile() : std::filesystem::path(args.prefs));
    RegisterGameTypes();
    EngineOptions options;
    options.assetsRoot = args.assets;
    options.seed = args.seed;
    Engine engine(options);
    if (!engine.LoadSceneNow(0)) return 1;
    if (!args.headless) Log::Info("No window yet: running headless");
    int frames = args.frames >= 0 ? args.frames : 600;
    engine.RunFrames(frames, 1.0f / 60.0f);
    return 0;
}

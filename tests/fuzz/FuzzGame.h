#pragma once
// Runs libFuzzer inside a headless game: the app is built and its first
// scene loaded once, then every input is handed to `one` with the engine.
// Everything the game writes (preferences, analytics events, caches) goes to
// a temporary folder of this process, removed at the end.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "game/ContentTextures.h"
#include "game/GameTypes.h"
#include "platform/app/App.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/store/Prefs.h"

extern "C" int LLVMFuzzerRunDriver(int* argc, char*** argv, int (*cb)(const uint8_t* data, size_t size));

namespace fuzz {

inline Engine*& CurrentEngine() {
    static Engine* engine = nullptr;
    return engine;
}

inline std::filesystem::path& WorkFolder() {
    static std::filesystem::path folder;
    return folder;
}

inline void WriteFile(const std::filesystem::path& file, const uint8_t* data, size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The assets folder: $SANDBOX_ASSETS, or "assets" under the working directory.
inline std::filesystem::path AssetsFolder() {
    if (const char* a = std::getenv("SANDBOX_ASSETS"); a && *a) return a;
    return "assets";
}

inline int RunInGame(int argc, char** argv, const std::string& scene, int (*one)(const uint8_t*, size_t)) {
    std::string pattern = (std::filesystem::temp_directory_path() / "sandbox-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 1;
    WorkFolder() = pattern;
    // libFuzzer ends the process itself (time up, or an input that crashed).
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(WorkFolder(), ec);
    });
    Log::SetEcho(false);  // every input logs its content errors
    Prefs::SetDataFolder(WorkFolder() / "data");
    Prefs::Open(Prefs::DefaultFile());
    RegisterGameTypes();
    AppOptions options;
    options.headless = true;
    options.assets = AssetsFolder();
    options.scene = scene;
    options.run = [&](Engine& engine) {
        CurrentEngine() = &engine;
        return LLVMFuzzerRunDriver(&argc, &argv, one);
    };
    App app(options);
    RegisterContentTextures(app.GetEngine().Assets());
    return app.Run();
}

}  // namespace fuzz

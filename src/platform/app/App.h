#pragma once
// The application: builds the engine, installs the modules, opens the
// window (unless headless) and runs frames until quit or a frame count.
//   windowed  frame time measured, paced to the target frame rate, vsync
//   headless  fixed frames of 1/60 s, no display needed
// With a screenshot file the first frames are drawn (5 unless a frame count
// is given) and the last one is written as PNG.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/EngineModule.h"

class Engine;
class RunCapture;
class Window;

struct AppOptions {
    bool headless = false;
    int frames = -1;  // -1: until quit (windowed) or 600 (headless)
    std::string screenshot;
    std::filesystem::path assets = "assets";
    uint32_t seed = 12345;
    int width = 1280, height = 720;
    // The scene to start with: an asset id, or empty for build index `buildIndex`.
    std::string scene;
    int buildIndex = 0;
    bool vsync = true;
    // When set, runs instead of the frame loop once the first scene loaded
    // (a scripted scenario); its result is the exit code.
    std::function<int(Engine&)> run;
    // Records the run or replays a recorded one (RunCapture.h); null for
    // neither. A replay runs the recorded frames and frame times, in the
    // window or headless, and ignores `frames`.
    std::shared_ptr<RunCapture> capture;
};

class App {
public:
    explicit App(AppOptions options);
    ~App();

    // The engine, made in the constructor.
    Engine& GetEngine() { return *engine_; }
    const AppOptions& Options() const { return options_; }
    bool Headless() const { return options_.headless; }
    // Queues a module; Run() installs them into the engine in the order added.
    void AddModule(std::unique_ptr<EngineModule> module);

    // Opens the window, installs the modules, loads the first scene and runs.
    // Returns the process exit code: 0, or 1 with the failure logged.
    int Run();

    // ---- application services ----
    // Frames per second the windowed loop aims at (0 or less: as fast as vsync allows).
    static void SetTargetFrameRate(int fps);
    static int TargetFrameRate();
    // True keeps the screen from dimming or locking while the game runs.
    static void SetKeepScreenAwake(bool awake);
    static bool KeepScreenAwake();
    // Ends the run after this frame.
    static void Quit();

private:
    int RunWindowed(Window& window);
    int RunHeadless();
    bool WriteScreenshot();

    AppOptions options_;
    std::unique_ptr<Engine> engine_;
    std::vector<std::unique_ptr<EngineModule>> pending_;
};

// Adds the engine modules to the app, in frame order. Each module's owner
// adds its one line in InstallModules.cpp.
void InstallModules(App& app);

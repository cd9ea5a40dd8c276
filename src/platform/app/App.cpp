/*
 * Turns a set of options into one run of the engine. The constructor builds the engine, callers
 * may queue modules, and Run() then opens a window or just sets a screen size, installs the
 * modules, loads the first scene and hands over to a scripted function, the windowed loop or the
 * headless loop. Both loops also stop when the engine asks to quit, and a replay takes its frame
 * times from the RunCapture. The frame rate, keep-awake and quit values are shared by the whole
 * process, not held per App.
 */
#include "App.h"

#include <algorithm>

#include "platform/app/RunCapture.h"
#include "platform/app/Window.h"
#include "platform/log/Log.h"
#include "platform/render/RenderModule.h"
#include "platform/render/Screen.h"
#include "platform/render/TextureMaker.h"
#include "platform/render/Texture.h"
#include "platform/scene/Engine.h"

namespace {
int g_targetFps = 60;
bool g_keepAwake = false;
bool g_quit = false;
}  // namespace

void App::SetTargetFrameRate(int fps) { g_targetFps = fps; }
int App::TargetFrameRate() { return g_targetFps; }
void App::SetKeepScreenAwake(bool awake) {
    g_keepAwake = awake;
    Window::SetScreenSaverAllowed(!awake);
}
bool App::KeepScreenAwake() { return g_keepAwake; }
void App::Quit() {
    g_quit = true;
    if (Engine* e = Engine::TryGet()) e->RequestQuit();
}

// Reads options_ rather than the parameter, which has been moved from by then. Clearing g_quit
// keeps a Quit() made during an earlier App from ending this one's windowed loop.
App::App(AppOptions options) : options_(std::move(options)) {
    EngineOptions eo;
    eo.assetsRoot = options_.assets;
    eo.seed = options_.seed;
    engine_ = std::make_unique<Engine>(eo);
    g_quit = false;
}

App::~App() {
    // Modules (and their GPU objects) go before the window's context does.
    engine_.reset();
}

void App::AddModule(std::unique_ptr<EngineModule> module) {
    if (module) pending_.push_back(std::move(module));
}

// Good for one run per App: the engine is destroyed on the way out, so GetEngine() must not be
// used once a run has finished.
int App::Run() {
    if (options_.headless && !options_.screenshot.empty()) {
        Log::Error("--screenshot needs a window: there is nothing to read back in a headless run");
        return 1;
    }
    std::unique_ptr<Window> window;
    if (!options_.headless) {
        // Without a display the run would draw off-screen and never end: say so and stop.
        std::string why;
        if (!Window::DisplayAvailable(why)) {
            Log::Error("no display: " + why + "; run with --headless to play without a window (or start it "
                       "under xvfb-run)");
            return 1;
        }
        Window::Options wo;
        wo.width = options_.width;
        wo.height = options_.height;
        wo.vsync = options_.vsync && options_.screenshot.empty();
        std::string error;
        window = Window::Open(wo, error);
        if (!window) {
            // rfind with position 0 is a "starts with" test, so the hint is added only to display
            // errors.
            if (error.rfind("no display", 0) == 0) error += "; run with --headless to play without a window";
            Log::Error("window: " + error);
            return 1;
        }
    } else {
        Screen::Set(options_.width, options_.height);
    }
    // InstallModules() queues through AddModule(), so modules the caller queued earlier stay ahead
    // of the standard ones.
    InstallModules(*this);
    for (auto& m : pending_) engine_->AddModule(std::move(m));
    pending_.clear();
    RunCapture* capture = options_.capture.get();
    // Begin() looks up the input module, so the modules must be in the engine already. It must
    // also precede the scene load, so that a replayed scene starts with the recorded screen and
    // preferences.
    if (capture) capture->Begin(*engine_, options_, window != nullptr);

    bool loaded = options_.scene.empty() ? engine_->LoadSceneNow(options_.buildIndex)
                                         : engine_->LoadSceneNow(options_.scene);
    // The first match wins: a failed load gives 1, a scripted function replaces both loops, and
    // only then does the window decide.
    int code = !loaded               ? 1
               : options_.run        ? options_.run(*engine_)
               : window              ? RunWindowed(*window)
                                     : RunHeadless();
    // End() hashes the engine's state, so it runs before the engine is dropped. After a failed
    // load it is skipped and no recording is written.
    if (capture && loaded) code = capture->End(*engine_, code);
    // Modules hold GPU names of the window's context: drop them first.
    engine_.reset();
    window.reset();
    return code;
}

int App::RunHeadless() {
    if (RunCapture* capture = options_.capture.get(); capture && capture->Replaying()) {
        // NextFrame() overwrites this with the recorded time before each frame; the quit test
        // comes first so that no frame is taken and then not run.
        float dt = 1.0f / 60.0f;
        while (!engine_->QuitRequested() && capture->NextFrame(dt)) engine_->Frame(dt);
        return 0;
    }
    int frames = options_.frames >= 0 ? options_.frames : 600;
    for (int i = 0; i < frames && !engine_->QuitRequested(); ++i) engine_->Frame(1.0f / 60.0f);
    return 0;
}

int App::RunWindowed(Window& window) {
    bool shooting = !options_.screenshot.empty();
    // -1 means no limit. A screenshot without a frame count stops at 5, so the picture is of the
    // frame with i == 4.
    int frames = options_.frames >= 0 ? options_.frames : (shooting ? 5 : -1);
    // A replay runs its recorded frames at their recorded times, paced to them.
    RunCapture* replay = options_.capture && options_.capture->Replaying() ? options_.capture.get() : nullptr;
    if (replay) frames = -1;
    double last = Window::Now();
    float dt = 1.0f / 60.0f;
    for (int i = 0; frames < 0 || i < frames; ++i) {
        window.PollEvents(engine_.get());
        if (engine_->QuitRequested() || g_quit) break;
        if (replay && !replay->NextFrame(dt)) break;
        engine_->Frame(dt);
        bool lastFrame = frames >= 0 && i == frames - 1;
        // Read back before the swap, because OpenGL leaves the back buffer undefined after one.
        if (shooting && lastFrame) {
            if (!WriteScreenshot()) return 1;
        }
        window.SwapBuffers();
        // Pace to the target frame rate on top of whatever vsync gives.
        double now = Window::Now();
        // Here dt is the recorded time and must not be replaced by the clock: a 16.7 ms frame that
        // took 10 ms sleeps 6.7 ms, and a slower one does not sleep.
        if (replay) {
            if (now - last < dt) Window::SleepSeconds(dt - (now - last));
            last = Window::Now();
            continue;
        }
        if (g_targetFps > 0 && !shooting) {
            double budget = 1.0 / g_targetFps;
            if (now - last < budget) Window::SleepSeconds(budget - (now - last));
            now = Window::Now();
        }
        // The cap keeps a stall from reaching the game as one huge step: 2 s of wall time becomes
        // 0.25 s. Since the clock is read again after the sleep, the sleep counts as frame time.
        dt = shooting ? 1.0f / 60.0f : static_cast<float>(std::clamp(now - last, 0.0, 0.25));
        last = now;
    }
    return 0;
}

bool App::WriteScreenshot() {
    RenderModule* r = engine_->Module<RenderModule>();
    Texture shot;
    if (!r || !r->ReadScreen(shot)) {
        Log::Error("screenshot: the renderer cannot read the screen back");
        return false;
    }
    // The window's alpha channel is not part of the picture.
    auto& px = shot.MutablePixels();
    // Four bytes per pixel with alpha last: indices 3, 7, 11 and so on become opaque.
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    std::string error;
    if (!ImageFile::WritePng(options_.screenshot, shot, error)) {
        Log::Error("screenshot: " + error);
        return false;
    }
    Log::Info("screenshot written to " + options_.screenshot);
    return true;
}

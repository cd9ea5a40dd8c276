/*
 * Opens the one SDL window with its GL context, feeds SDL's events to the rest of the program and
 * wraps SDL's clock and sleep. Open() must succeed before PollEvents or SwapBuffers can be used,
 * since both work on the SDL window held in impl_. The drawable size is kept in width_ and height_
 * and copied to Screen, once at opening and again on a resize.
 */
#include "Window.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/input/WindowEvents.h"
#include "platform/log/Log.h"
#include "platform/render/Screen.h"
#include "platform/scene/Engine.h"

// Owns both SDL handles. Either may still be null when Open() gives up halfway, and the context
// goes before the window it was made for.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ~Impl() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        // The video subsystem stays up until the process ends: quitting it
        // unloads the GL driver, and a leak checker can then no longer tell
        // the driver's own allocations from ours.
    }
};

namespace {
// A variable that is set but empty counts as unset.
bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}
}  // namespace

// Looks at the environment only and does not try to connect, so Open() must still handle SDL
// failing. `why` is written only when the answer is false.
bool Window::DisplayAvailable(std::string& why) {
    // A driver named on purpose (offscreen for a capture, say) is the caller's choice.
    if (EnvSet("SDL_VIDEODRIVER") || EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY")) return true;
    why = "neither DISPLAY nor WAYLAND_DISPLAY is set, so there is no screen to show the window on";
    return false;
}

std::unique_ptr<Window> Window::Open(const Options& o, std::string& error) {
    std::string why;
    if (!DisplayAvailable(why)) {
        error = "no display: " + why;
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot open a display for the window (is DISPLAY set? run under xvfb-run): ") +
                SDL_GetError();
        return nullptr;
    }
    // SDL falls back to drawing off-screen when no display answers; a window nobody can see is no window.
    const char* chosen = SDL_GetCurrentVideoDriver();
    std::string driverName = chosen ? chosen : "";
    if (!EnvSet("SDL_VIDEODRIVER") && (driverName == "offscreen" || driverName == "dummy")) {
        error = "no display: only the \"" + driverName + "\" video driver started, which shows nothing";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<Window> w(new Window());
    w->impl_ = std::make_unique<Impl>();
    // SDL reads these attributes while creating the window and context, so they have to be set
    // before both calls.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | (o.resizable ? SDL_WINDOW_RESIZABLE : 0);
    w->impl_->window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                        o.height, flags);
    if (!w->impl_->window) {
        error = std::string("cannot create the window: ") + SDL_GetError();
        return nullptr;
    }
    w->impl_->context = SDL_GL_CreateContext(w->impl_->window);
    if (!w->impl_->context) {
        error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->impl_->window, w->impl_->context);
    const char* driver = SDL_GetCurrentVideoDriver();
    Log::Info(std::string("window: ") + std::to_string(o.width) + "x" + std::to_string(o.height) + " on video driver " +
              (driver ? driver : "?"));
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
    // Read back rather than copied from `o`, because the window system may grant another size than
    // the one asked for.
    SDL_GL_GetDrawableSize(w->impl_->window, &w->width_, &w->height_);
    Screen::Set(w->width_, w->height_);
    return w;
}

// Defined here, where Impl is complete, as unique_ptr needs that to delete it.
Window::~Window() = default;

// With a null engine a quit request is not acted on here, but it is still dispatched.
void Window::PollEvents(Engine* engine) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT && engine) engine->RequestQuit();
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            // Done before Dispatch, so handlers of this event already see the new size.
            SDL_GL_GetDrawableSize(impl_->window, &width_, &height_);
            Screen::Set(width_, height_, Screen::Dpi());
        }
        WindowEvents::Dispatch(e);
    }
}

void Window::SwapBuffers() { SDL_GL_SwapWindow(impl_->window); }

void Window::SetScreenSaverAllowed(bool allowed) {
    if (allowed) SDL_EnableScreenSaver();
    else SDL_DisableScreenSaver();
}

// Only the difference between two calls means anything.
double Window::Now() { return static_cast<double>(SDL_GetPerformanceCounter()) / SDL_GetPerformanceFrequency(); }
void Window::SleepSeconds(double s) {
    // Cut to whole milliseconds: 0.0165 s sleeps for 16. Zero, negative and NaN values return at
    // once.
    if (s > 0) SDL_Delay(static_cast<Uint32>(s * 1000.0));
}

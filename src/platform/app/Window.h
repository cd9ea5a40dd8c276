#pragma once
// The desktop window with its OpenGL 3.3 core context. SDL and GL stay
// inside Window.cpp; callers see only this class.
//
// Error tier: Open() returns null with an error naming what failed (no
// display, no OpenGL 3.3 context) so callers can say so and stop.
#include <memory>
#include <string>

class Engine;

class Window {
public:
    struct Options {
        int width = 1280;
        int height = 720;
        std::string title = "Sandbox";
        bool vsync = true;
        bool resizable = true;
    };
    static std::unique_ptr<Window> Open(const Options& options, std::string& error);
    // False, with the reason, when this machine has no display to show a
    // window on (no X or Wayland display named, and no video driver asked
    // for by SDL_VIDEODRIVER). Open() refuses then too, rather than fall
    // back to drawing off-screen where nobody sees the window.
    static bool DisplayAvailable(std::string& why);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Polls every pending event once: quit asks the engine to quit, a resize
    // sets the screen size; every event also goes to WindowEvents::Dispatch.
    void PollEvents(Engine* engine);
    void SwapBuffers();
    int Width() const { return width_; }
    int Height() const { return height_; }
    static void SetScreenSaverAllowed(bool allowed);
    // Seconds since an arbitrary start, high resolution.
    static double Now();
    static void SleepSeconds(double s);

private:
    Window() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int width_ = 0, height_ = 0;
};

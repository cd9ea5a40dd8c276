#pragma once
// The window's event stream. The window loop polls SDL once per frame,
// before the engine's frame, and hands every event to Dispatch; the input,
// UI and audio modules subscribe. Quit and resize are handled by the window
// loop itself and are dispatched too.
#include <functional>

union SDL_Event;

class WindowEvents {
public:
    using Handler = std::function<void(const SDL_Event&)>;
    static int Subscribe(Handler h);
    static void Unsubscribe(int id);
    static void Dispatch(const SDL_Event& e);
};

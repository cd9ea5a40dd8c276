/*
 * Keeps event handlers under increasing ids.
 */
#include "WindowEvents.h"

#include <map>

namespace {
struct Subs {
    std::map<int, WindowEvents::Handler> handlers;
    int next = 1;
};
Subs& S() {
    static Subs s;
    return s;
}
}  // namespace

int WindowEvents::Subscribe(Handler h) {
    int id = S().next++;
    S().handlers[id] = std::move(h);
    return id;
}

void WindowEvents::Unsubscribe(int id) { S().handlers.erase(id); }

void WindowEvents::Dispatch(const SDL_Event& e) {
    // Loops over a copy, so a handler can subscribe or unsubscribe without invalidating the
    // iteration.
    auto handlers = S().handlers;
    for (auto& [id, h] : handlers) h(e);
}

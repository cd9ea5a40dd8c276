/*
 * Keeps one process-wide screen size and density, replacing values of zero or less with 1 pixel or
 * 96 dpi.
 */
#include "Screen.h"

#include "platform/scene/ProcessState.h"

namespace {
int g_width = 1280, g_height = 720;
float g_dpi = 96.0f;
}  // namespace

int Screen::Width() { return g_width; }
int Screen::Height() { return g_height; }
float Screen::Dpi() { return g_dpi; }
void Screen::Set(int width, int height, float dpi) {
    // Registers once, on the first Set; until then the values are still the defaults.
    static const bool reset = ProcessState::AddReset("screen.size", [] {
        g_width = 1280;
        g_height = 720;
        g_dpi = 96.0f;
    });
    (void)reset;
    g_width = width > 0 ? width : 1;
    g_height = height > 0 ? height : 1;
    g_dpi = dpi > 0 ? dpi : 96.0f;
}

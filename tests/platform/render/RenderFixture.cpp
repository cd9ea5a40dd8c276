/*
 * Opens one 320 by 240 window for the render tests to share, and compares colours channel by
 * channel within a tolerance.
 */
#include "RenderFixture.h"

#include <cmath>
#include <sstream>

#include "platform/app/Window.h"

bool EnsureTestWindow(std::string& error) {
    static std::unique_ptr<Window> window;
    static std::string failure;
    if (window) return true;
    // A remembered reason is handed out again at once instead of trying to open a window for every
    // test.
    if (!failure.empty()) {
        error = failure;
        return false;
    }
    Window::Options o;
    o.width = 320;
    o.height = 240;
    o.vsync = false;
    o.title = "render tests";
    window = Window::Open(o, failure);
    if (!window) {
        error = failure;
        return false;
    }
    return true;
}

::testing::AssertionResult Near(Color a, Color e, float tol) {
    // A NaN channel fails its comparison and so counts as a mismatch.
    if (std::fabs(a.r - e.r) <= tol && std::fabs(a.g - e.g) <= tol && std::fabs(a.b - e.b) <= tol &&
        std::fabs(a.a - e.a) <= tol)
        return ::testing::AssertionSuccess();
    std::ostringstream s;
    s << "got (" << a.r << ", " << a.g << ", " << a.b << ", " << a.a << "), expected (" << e.r << ", " << e.g << ", "
      << e.b << ", " << e.a << ") within " << tol;
    return ::testing::AssertionFailure() << s.str();
}

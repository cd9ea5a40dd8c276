/*
 * Counts and logs each failed check, then hands it to the innermost capture or, without one, to
 * the handler.
 */
#include "Check.h"

#include <cstring>

#include "platform/log/Log.h"

namespace {
Check::Handler g_handler;
CheckCapture* g_capture = nullptr;
int g_failures = 0;

const char* ShortPath(const char* file) {
    // Cuts the path to start at its first "src/"; without one it stays whole.
    const char* src = std::strstr(file, "src/");
    return src ? src : file;
}
}  // namespace

bool check_detail::Fail(const char* file, int line, std::string_view what) {
    ++g_failures;
    CheckFailure f{ShortPath(file), line, std::string(what)};
    Log::Error(std::string(f.file) + ":" + std::to_string(line) + ": " + f.what);
    if (g_capture)
        g_capture->failures_.push_back(f);
    else if (g_handler)
        g_handler(f);
    return false;
}

Check::Handler Check::SetHandler(Handler handler) {
    Handler old = std::move(g_handler);
    g_handler = std::move(handler);
    return old;
}
int Check::FailureCount() { return g_failures; }

// Captures nest: each restores the one it replaced, so they must end in reverse order of creation.
CheckCapture::CheckCapture() : outer_(g_capture) { g_capture = this; }
CheckCapture::~CheckCapture() { g_capture = outer_; }
bool CheckCapture::Contains(std::string_view fragment) const {
    for (auto& f : failures_)
        if (f.what.find(fragment) != std::string::npos) return true;
    return false;
}

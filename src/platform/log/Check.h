#pragma once
// Always-on checks for programming errors (the second error tier; bad
// content goes through Log as warnings instead). A failed check logs an
// error naming the source file, the line, what went wrong and what to do,
// and evaluates to false so the caller can return a safe value:
//
//   if (!SANDBOX_CHECK(owner_, "Owner() of a component that has no owner: keep a Ref<T>, not a raw pointer"))
//       return fallback;
//
// The checks stay in release builds. Test programs install a handler that
// fails the running test; a test that provokes a failure on purpose holds a
// CheckCapture, which collects failures instead.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct CheckFailure {
    const char* file;
    int line;
    std::string what;
};

namespace check_detail {
bool Fail(const char* file, int line, std::string_view what);
}

#define SANDBOX_CHECK(cond, what) (static_cast<bool>(cond) ? true : ::check_detail::Fail(__FILE__, __LINE__, (what)))

class Check {
public:
    using Handler = std::function<void(const CheckFailure&)>;
    // Called after the failure is logged; the previous handler is returned.
    static Handler SetHandler(Handler handler);
    // Failed checks since start-up.
    static int FailureCount();
};

// Collects failed checks while alive (nested captures: the innermost wins),
// so the test handler does not fail the test; for tests.
class CheckCapture {
public:
    CheckCapture();
    ~CheckCapture();
    CheckCapture(const CheckCapture&) = delete;
    CheckCapture& operator=(const CheckCapture&) = delete;
    const std::vector<CheckFailure>& Failures() const { return failures_; }
    bool Contains(std::string_view fragment) const;
    int Count() const { return static_cast<int>(failures_.size()); }

private:
    friend bool check_detail::Fail(const char*, int, std::string_view);
    std::vector<CheckFailure> failures_;
    CheckCapture* outer_;
};

#include <gtest/gtest.h>

#include "platform/log/Check.h"
#include "platform/log/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests read log lines through captures; keep stderr for failures.
    Log::SetEchoLevel(LogLevel::Error);
    // A failed engine check is a programming error: it fails the running test
    // unless the test holds a CheckCapture.
    Check::SetHandler([](const CheckFailure& f) {
        ADD_FAILURE_AT(f.file, f.line) << "engine check failed: " << f.what;
    });
    return RUN_ALL_TESTS();
}

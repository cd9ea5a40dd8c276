#include <gtest/gtest.h>

#include "platform/log/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests read log lines through captures; keep stderr for failures.
    Log::SetEchoLevel(LogLevel::Error);
    return RUN_ALL_TESTS();
}

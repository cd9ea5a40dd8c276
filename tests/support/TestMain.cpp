#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/log/Check.h"
#include "platform/log/Log.h"
#include "platform/scene/ProcessState.h"
#include "platform/store/Prefs.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // The GL driver would keep compiled shaders in a cache under the user's
    // home; a test run leaves the home alone.
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    // Tests read log lines through captures; keep stderr for failures.
    Log::SetEchoLevel(LogLevel::Error);
    // A failed engine check is a programming error: it fails the running test
    // unless the test holds a CheckCapture.
    Check::SetHandler([](const CheckFailure& f) {
        ADD_FAILURE_AT(f.file, f.line) << "engine check failed: " << f.what;
    });
    // Every test, with a fixture or without, starts from the process state
    // of a fresh run, whatever the tests before it changed.
    struct FreshProcess : ::testing::EmptyTestEventListener {
        void OnTestStart(const ::testing::TestInfo&) override { ResetProcessState(); }
    };
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProcess);
    // Whatever a test writes to the data folder (preferences, analytics
    // events, caches) goes to a folder of this run, removed at the end.
    std::string pattern = (std::filesystem::temp_directory_path() / "sandbox-test-data-XXXXXX").string();
    const char* data = ::mkdtemp(pattern.data());
    if (!data) {
        std::fprintf(stderr, "cannot make a temporary data folder in %s\n", pattern.c_str());
        return 1;
    }
    Prefs::SetDataFolder(data);
    int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    return result;
}

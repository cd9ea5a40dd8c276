/*
 * Exercises the registry of process-wide resets and run-once installs, then checks that the log
 * and the layer names return to their initial state. Callbacks registered under a key are stored,
 * and ResetProcessState runs them; installs run at once and are not repeated after a reset. The
 * first test observes this through a small counter state that registers its own reset on first
 * use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/log/Check.h"
#include "platform/log/Log.h"
#include "platform/math/LayerMask.h"
#include "platform/scene/ProcessState.h"

namespace {

// Process-wide state of this file, registered the way modules register theirs.
struct Counters {
    int value = 0;
    std::vector<std::string> order;
};
Counters& C() {
    static Counters c;
    // Registration happens once, on the first call of C(). The callback calls C() again, which
    // works because AddReset only stores it; running it here would re-enter the initialization of
    // this static.
    static const bool reset = ProcessState::AddReset("test.counters", [] {
        C().value = 0;
        // The list is appended to and not cleared, so a test can read the order after the reset.
        C().order.push_back("counters");
    });
    (void)reset;
    return c;
}

TEST(ProcessState, ResetsRunInRegistrationOrderAndAKeyKeepsItsFirstReset) {
    // This first use of C() registers "test.counters" ahead of "test.second", which fixes the
    // expected order.
    C().order.clear();
    C().value = 7;
    ProcessState::AddReset("test.second", [] { C().order.push_back("second"); });
    // The key is already taken, so this callback is dropped and "replacement" must not appear.
    ProcessState::AddReset("test.second", [] { C().order.push_back("replacement"); });
    ResetProcessState();
    EXPECT_EQ(C().value, 0);
    EXPECT_EQ(C().order, (std::vector<std::string>{"counters", "second"}));
    auto keys = ProcessState::ResetKeys();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "test.second"), 1);
}

TEST(ProcessState, AResetRegisteredByAnotherResetRunsInTheSamePass) {
    // Static, so that the callbacks can write it without capturing a local of the test.
    static int late = 0;
    late = 5;
    // The pass reaches this callback, which adds "test.late"; the same pass must go on to run it,
    // taking late from 5 to 0.
    ProcessState::AddReset("test.registersLate", [] {
        ProcessState::AddReset("test.late", [] { late = 0; });
    });
    ResetProcessState();
    EXPECT_EQ(late, 0);
}

TEST(ProcessState, InstallsRunOnceAndOutliveResets) {
    int runs = 0;
    EXPECT_TRUE(ProcessState::InstallOnce("test.install", [&] { ++runs; }));
    ResetProcessState();
    // The reset in between does not free the key, so the function is not run again and runs stays
    // at 1.
    EXPECT_FALSE(ProcessState::InstallOnce("test.install", [&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(ProcessState::Installed("test.install"));
    EXPECT_FALSE(ProcessState::Installed("test.neverInstalled"));
}

TEST(ProcessState, EmptyKeysAndResetsAreProgrammingErrors) {
    CheckCapture checks;
    EXPECT_FALSE(ProcessState::AddReset("", [] {}));
    EXPECT_FALSE(ProcessState::AddReset("test.noFunction", nullptr));
    EXPECT_FALSE(ProcessState::InstallOnce("", [] {}));
    // One failed check for each of the three bad calls: two empty keys and one null function.
    EXPECT_EQ(checks.Count(), 3);
}

TEST(ProcessState, TheLogForgetsItsHistoryAndItsOnceOnlyWarnings) {
    Log::SetEcho(false);
    Log::WarningOnce("test.once", "said once");
    ResetProcessState();
    EXPECT_TRUE(Log::History().empty());
    // The capture starts after the reset, so the warning it finds can only be the second one.
    LogCapture log;
    Log::WarningOnce("test.once", "said once");
    EXPECT_TRUE(log.Contains("said once", LogLevel::Warning));
}

// These two pass in either order; run in this order (the default), the second
// fails if what the first changed leaks into it.
TEST(FreshProcessForEveryTest, ATestRenamesLayers) {
    LayerMask::SetLayerName(0, "Renamed");
    LayerMask::SetLayerName(21, "Scratch");
    EXPECT_EQ(LayerMask::NameToLayer("Scratch"), 21);
}

TEST(FreshProcessForEveryTest, TheNextTestSeesTheBuiltInNames) {
    EXPECT_EQ(LayerMask::LayerToName(0), "Default");
    // -1 is the answer for a name that no layer has.
    EXPECT_EQ(LayerMask::NameToLayer("Scratch"), -1);
    EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
}

}  // namespace

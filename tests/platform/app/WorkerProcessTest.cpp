// Child processes through pipes: what they write arrives whole, however much,
// their end is told apart (status, signal, killed), and nothing blocks.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/app/WorkerProcess.h"

namespace {

// Polls until the child ends (at most `seconds`); false when it is still running.
bool WaitFor(WorkerProcess& w, double seconds = 20) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (w.Poll())
        if (std::chrono::steady_clock::now() > until) return false;
        else std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return true;
}

TEST(WorkerProcess, ReportsHowEachChildEnded) {
    ASSERT_TRUE(WorkerProcess::Supported());
    struct Case {
        const char* script;
        int exitCode;
        int signal;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {"echo one; echo two", 0, 0, "one\ntwo\n", ""},
        {"echo wrong >&2; exit 3", 3, 0, "", "wrong\n"},
        {"printf half; kill -SEGV $$", -1, 11, "half", ""},
        {"read line; echo \"[$line]\"", 0, 0, "[]\n", ""},  // standard input is empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        WorkerProcess w;
        std::string error;
        ASSERT_TRUE(w.Start("/bin/sh", {"-c", c.script}, error)) << error;
        EXPECT_TRUE(w.Started());
        ASSERT_TRUE(WaitFor(w));
        EXPECT_TRUE(w.Exited());
        EXPECT_FALSE(w.Running());
        EXPECT_FALSE(w.Killed());
        EXPECT_EQ(w.ExitCode(), c.exitCode);
        EXPECT_EQ(w.TermSignal(), c.signal);
        EXPECT_EQ(w.Output(), c.out);
        EXPECT_EQ(w.Errors(), c.err);
    }
}

TEST(WorkerProcess, MoreOutputThanAPipeHoldsArrivesWhole) {
    // 2 MB on standard output and 1 MB on standard error: a parent that read
    // only one pipe, or only at the end, would leave the child stuck writing.
    WorkerProcess w;
    std::string error;
    ASSERT_TRUE(w.Start("/bin/sh", {"-c", "head -c 2000000 /dev/zero | tr '\\0' a; head -c 1000000 /dev/zero | tr '\\0' b >&2; echo -n end >&2"}, error))
        << error;
    ASSERT_TRUE(WaitFor(w, 60)) << "the child is stuck";
    EXPECT_EQ(w.ExitCode(), 0);
    EXPECT_EQ(w.Output().size(), 2000000u);
    EXPECT_EQ(w.Output().find_first_not_of('a'), std::string::npos);
    // Only the last bytes of the errors are kept.
    ASSERT_EQ(w.Errors().size(), WorkerProcess::kErrorLimit);
    EXPECT_EQ(w.Errors().substr(w.Errors().size() - 4), "bend");
}

TEST(WorkerProcess, KillStopsAHungChildAndTheDestructorReapsOne) {
    WorkerProcess w;
    std::string error;
    ASSERT_TRUE(w.Start("/bin/sh", {"-c", "echo started; exec sleep 60"}, error)) << error;
    // Poll returns at once while the child sleeps.
    for (int i = 0; i < 50 && w.Output().empty(); ++i) {
        EXPECT_TRUE(w.Poll());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(w.Output(), "started\n");
    EXPECT_TRUE(w.Running());
    w.Kill();
    EXPECT_FALSE(w.Running());
    EXPECT_TRUE(w.Exited());
    EXPECT_TRUE(w.Killed());
    EXPECT_EQ(w.TermSignal(), 9);
    EXPECT_FALSE(w.Poll());
    w.Kill();  // a second kill does nothing

    // A moved-from worker leaves the child to the new owner, which kills it.
    WorkerProcess a;
    ASSERT_TRUE(a.Start("/bin/sh", {"-c", "exec sleep 60"}, error));
    WorkerProcess b = std::move(a);
    EXPECT_FALSE(a.Running());
    EXPECT_TRUE(b.Running());
    EXPECT_TRUE(b.Poll());
}

TEST(WorkerProcess, AMissingExecutableIsAnErrorNamingIt) {
    WorkerProcess w;
    std::string error;
    EXPECT_FALSE(w.Start("/no/such/worker", {}, error));
    EXPECT_NE(error.find("/no/such/worker"), std::string::npos) << error;
    EXPECT_FALSE(w.Running());
}

TEST(WorkerProcess, OwnExecutableIsThisProgram) {
    auto self = WorkerProcess::OwnExecutable();
    ASSERT_FALSE(self.empty());
    EXPECT_EQ(self.filename(), "app_tests");
}

}  // namespace

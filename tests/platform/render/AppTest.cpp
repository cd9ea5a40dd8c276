// The application loop run headless: module installation order, fixed
// frame time, frame count, quitting and start-up failures.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

#include "platform/app/App.h"
#include "platform/log/Log.h"
#include "platform/render/RenderModule.h"
#include "platform/scene/Engine.h"

namespace {

std::string RenderAssets() {
    // getenv returns null when the variable is unset, and building a string from null is
    // undefined, hence the fallback to the working directory.
    const char* s = std::getenv("SANDBOX_SOURCE");
    return std::string(s ? s : ".") + "/tests/platform/render/assets";
}

// Recorders in one test share a Record, so entries from different modules interleave in call
// order.
struct Record {
    std::vector<std::string> calls;
    std::vector<float> frameTimes;
};

class Recorder : public EngineModule {
public:
    // Keeps a reference to the record, so the Record must outlive the App that owns the module;
    // the tests declare it first for that reason.
    Recorder(Record& r, std::string name, int quitAfter = -1) : r_(r), name_(std::move(name)), quitAfter_(quitAfter) {}
    const char* ModuleName() const override { return name_.c_str(); }
    void PollInput() override {
        r_.calls.push_back(name_);
        Engine& e = Engine::Get();
        r_.frameTimes.push_back(e.UnscaledDeltaTime());
        // Counts the entries in the shared record, this call's included: with quitAfter 3 the
        // third poll asks to quit. The default of -1 never does.
        if (quitAfter_ >= 0 && static_cast<int>(r_.frameTimes.size()) >= quitAfter_) App::Quit();
    }

private:
    Record& r_;
    std::string name_;
    int quitAfter_;
};

AppOptions Headless(int frames) {
    AppOptions o;
    o.headless = true;
    o.frames = frames;
    o.assets = RenderAssets();
    o.scene = "scenes/showcase";
    return o;
}

TEST(AppLoop, HeadlessRunsTheGivenFramesAtASixtiethWithModulesInOrder) {
    Record rec;
    App app(Headless(4));
    app.AddModule(std::make_unique<Recorder>(rec, "first"));
    app.AddModule(std::make_unique<Recorder>(rec, "second"));
    EXPECT_EQ(app.Run(), 0);
    // Four frames times two modules make eight calls; entries 0 and 1 both belong to the first
    // frame.
    ASSERT_EQ(rec.calls.size(), 8u);
    EXPECT_EQ(rec.calls[0], "first");
    EXPECT_EQ(rec.calls[1], "second");
    // The frame time read in the input phase is the previous frame's: the first is 0.
    for (size_t i = 2; i < rec.frameTimes.size(); ++i) EXPECT_FLOAT_EQ(rec.frameTimes[i], 1.0f / 60.0f);
}

TEST(AppLoop, QuitEndsTheRunAfterThatFrame) {
    Record rec;
    App app(Headless(100));
    app.AddModule(std::make_unique<Recorder>(rec, "quitter", 3));
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(rec.frameTimes.size(), 3u);
}

TEST(AppLoop, StartUpFailuresExitWithOneAndSayWhy) {
    // One capture spans both blocks, while each App is destroyed at the end of its own block
    // before the next is built.
    LogCapture log;
    {
        AppOptions o = Headless(1);
        o.scene = "scenes/missing";
        App app(o);
        EXPECT_EQ(app.Run(), 1);
        EXPECT_TRUE(log.Contains("scenes/missing", LogLevel::Error));
    }
    {
        AppOptions o = Headless(1);
        // Headless() has already set headless, so asking for a screenshot conflicts with it and
        // Run must return 1.
        o.screenshot = ::testing::TempDir() + "never.png";
        App app(o);
        EXPECT_EQ(app.Run(), 1);
        EXPECT_TRUE(log.Contains("--screenshot needs a window", LogLevel::Error));
    }
}

#ifdef SANDBOX_EXECUTABLE
TEST(AppLoop, WithoutADisplayTheGameSaysSoAndExitsWithAFailure) {
    // No display named and no driver asked for, as on a server; `timeout` turns
    // a run that never ends (drawing off-screen) into a failure instead of a hang.
    std::string cmd = std::string("cd ") + ::testing::TempDir() +
                      " && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 " SANDBOX_EXECUTABLE
                      " --assets " + RenderAssets() + " --scene scenes/showcase --prefs " + ::testing::TempDir() +
                      "no_display_prefs.json --data " + ::testing::TempDir() + "no_display_data 2>&1";
    // popen delivers only standard output, so the command's 2>&1 is what brings error messages
    // into out.
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    std::array<char, 512> buf;
    while (fgets(buf.data(), buf.size(), p)) out += buf.data();
    // pclose waits for the child and returns a wait status, not the exit code, so the macros below
    // have to unpack it.
    int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_NE(WEXITSTATUS(status), 0) << out;
    // timeout exits with 124 when it stops the program, which the non-zero check alone would
    // accept as a proper failure.
    EXPECT_NE(WEXITSTATUS(status), 124) << "still running after a minute:\n" << out;
    EXPECT_NE(out.find("no display"), std::string::npos) << out;
    EXPECT_NE(out.find("--headless"), std::string::npos) << out;
}
#endif

}  // namespace

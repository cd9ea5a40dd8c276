// The soak run: its plan depends on the seed and the frame only, its options
// are checked before anything runs, and a short run of the real level runs
// clean and twice alike.
#include <filesystem>
#include <set>
#include <sstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "game/ContentTextures.h"
#include "game/GameTypes.h"
#include "game/modes/RunModes.h"
#include "game/soak/SoakDriver.h"
#include "platform/app/App.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/scene/ProcessState.h"
#include "platform/store/Prefs.h"
#include "support/GameFixture.h"

namespace {
// Samples 429 frames, from 0 to 2996 in steps of 7. Two plans for the same frame must agree in
// kind and in the eight draws that follow, so a step can be replayed without running the ones
// before it.
TEST(SoakPlan, TheSameSeedAndFramePlanTheSameActionAndDrawsAndOtherSeedsDiffer) {
    std::set<SoakKind> seen;
    int differ = 0;
    for (int64_t frame = 0; frame < 3000; frame += 7) {
        SoakStep a = PlanSoakStep(42, frame), b = PlanSoakStep(42, frame), other = PlanSoakStep(43, frame);
        ASSERT_EQ(a.kind, b.kind) << "frame " << frame;
        for (int i = 0; i < 8; ++i) ASSERT_EQ(a.draws.Next(), b.draws.Next()) << "frame " << frame << ", draw " << i;
        // Adds 1 when the kinds differ. Two seeds may still agree on some frames by chance, so the
        // test asks for more than 100 differences, not for all 429.
        differ += a.kind != other.kind;
        seen.insert(a.kind);
    }
    EXPECT_GT(differ, 100) << "another seed plans another run";
    EXPECT_EQ(seen.size(), static_cast<size_t>(SoakKind::Count)) << "every kind of action comes up";
    // The names the summary prints, one per kind and all different.
    std::set<std::string_view> names;
    // The set drops duplicates, so two kinds sharing a name would leave it smaller than Count.
    for (int k = 0; k < static_cast<int>(SoakKind::Count); ++k) names.insert(SoakKindName(static_cast<SoakKind>(k)));
    EXPECT_EQ(names.size(), static_cast<size_t>(SoakKind::Count));
    EXPECT_EQ(SoakKindName(SoakKind::Spawn), "spawn");
    EXPECT_EQ(SoakKindName(SoakKind::Wait), "wait");
}

// Both generators make the same calls in the same order. If any call used a different amount of
// state in one of them, the values drawn after the loop would differ.
TEST(SoakPlan, TheGeneratorIsFixedAndStaysInItsRanges) {
    SoakRandom r(7, 0);
    SoakRandom again(7, 0);
    for (int i = 0; i < 10000; ++i) {
        float u = r.Unit();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
        int n = r.Below(5);
        ASSERT_GE(n, 0);
        ASSERT_LT(n, 5);
        again.Unit();
        again.Below(5);
    }
    EXPECT_EQ(r.Next(), again.Next());
    // An empty range gives 0, so a caller may draw from an empty list's size, but must not use the
    // result as an index.
    EXPECT_EQ(SoakRandom(1, 2).Below(0), 0);
    EXPECT_NE(SoakRandom(1, 2).Next(), SoakRandom(1, 3).Next()) << "the frame is part of the seed";
}

// Each case breaks a single rule. A refusal returns 2 and leaves app.run empty, so there is
// nothing to start. Zero seconds is refused as a bad length, while a request left at its defaults
// asks for no soak and goes on.
TEST(SoakOptions, BadOptionsAreRefusedBeforeAnythingRuns) {
    struct Case {
        const char* name;
        double seconds;
        int npcs;
        std::string scenario;
    };
    for (const Case& c : {Case{"no time", 0, 0, ""}, Case{"negative npcs", 10, -1, ""}, Case{"too many npcs", 10, 401, ""},
                          Case{"npcs without a soak", -1, 20, ""}, Case{"with a scenario", 10, 0, "x.json"}}) {
        SCOPED_TRACE(c.name);
        run_modes::Request request;
        request.soakSeconds = c.seconds;
        request.npcs = c.npcs;
        request.scenario = c.scenario;
        AppOptions app;
        EXPECT_EQ(run_modes::PrepareSoak(request, app), 2);
        EXPECT_FALSE(app.run);
    }
    run_modes::Request none;
    AppOptions app;
    EXPECT_EQ(run_modes::PrepareSoak(none, app), run_modes::kGoOn);
    EXPECT_FALSE(app.run) << "no --soak: the app runs as it would";
}

// A short soak of the real level, headless, as `sandbox --soak` runs it.
class ShortSoak : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        dir = std::filesystem::path(::testing::TempDir()) / ("sandbox-soak-test-" + std::to_string(::getpid()));
        dataBefore = Prefs::DataFolder();
    }
    void TearDown() override {
        // The data folder and the navigation cache folder are process-wide, so they are put back
        // before the directory they point into is deleted.
        Prefs::SetDataFolder(dataBefore);
        NavigationSystem::SetDefaultCacheFolder({});
        std::filesystem::remove_all(dir);
    }
    // Runs `frames` frames of seed `seed` in a fresh data folder; the output.
    std::string Soak(uint32_t seed, int frames, int npcs, int& code, SoakSummary& summary) {
        // Prefs or a navigation cache left by an earlier run could change the next one, so each
        // run starts from an empty folder.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // The reset comes before the registration and folder settings, so that those belong to the
        // run about to start.
        ResetProcessState();
        RegisterGameTypes();
        Prefs::SetDataFolder(dir);
        Prefs::Open(dir / "prefs.json");
        NavigationSystem::SetDefaultCacheFolder(dir / "navmesh");
        std::ostringstream out;
        AppOptions o;
        o.headless = true;
        o.assets = GameAssetsRoot();
        o.seed = seed;
        // Captures by reference, which holds because app.Run() is called while out, summary and
        // the arguments are still alive.
        o.run = [&](Engine& e) {
            SoakOptions s;
            s.seed = seed;
            // An hour is far longer than the few hundred frames asked for, so the frame count ends
            // the run.
            s.seconds = 3600;
            s.frames = frames;
            s.npcs = npcs;
            SoakDriver driver(e, s, out);
            int c = driver.Run();
            // Copied out here because the driver is gone once the lambda returns.
            summary = driver.Summary();
            return c;
        };
        {
            // The inner scope destroys the app before the prefs are closed and the output is read.
            // The content textures need its engine, so they are registered between construction
            // and Run.
            App app(o);
            RegisterContentTextures(app.GetEngine().Assets());
            code = app.Run();
        }
        Prefs::Close();
        return out.str();
    }
    std::filesystem::path dir, dataBefore;
};

TEST_F(ShortSoak, AFewHundredFramesRunCleanAndTheSameSeedRunsAlike) {
    // Starts at -1 so that a run that never set it could not pass for a success.
    int code = -1;
    SoakSummary first, second;
    std::string out = Soak(3, 400, 12, code, first);
    EXPECT_EQ(code, 0) << out;
    EXPECT_NE(out.find("soak: no violations"), std::string::npos) << out;
    EXPECT_EQ(out.find("refused:"), std::string::npos) << "every command the soak writes is one the runner takes\n" << out;
    EXPECT_GE(first.frames, 400);
    // At 60 frames a second, 400 frames make about 6.7 seconds, so 5 leaves some room.
    EXPECT_GT(first.gameSeconds, 5.0);
    EXPECT_GT(first.npcsPlaced, 0) << "the population is kept";
    EXPECT_GT(first.peakObjects, 0);
    int actions = 0;
    for (int n : first.actions) actions += n;
    EXPECT_GT(actions, 10);
    for (const char* line : {"soak: seed 3, ", "soak: actions: spawn ", "objects alive at the end", "resident memory"})
        EXPECT_NE(out.find(line), std::string::npos) << line;

    // Only the summaries are compared, not the text, since the printed resident memory can differ
    // between two runs that play alike.
    Soak(3, 400, 12, code, second);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(first.actions, second.actions) << "the same seed takes the same actions";
    EXPECT_EQ(first.objectsAtEnd, second.objectsAtEnd);
    EXPECT_EQ(first.npcsPlaced, second.npcsPlaced);
}
}  // namespace

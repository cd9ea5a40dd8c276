// Repeatable runs end to end: the whole application, headless, with the
// stepped clock and real physics and navigation, playing a scripted battle
// with spawns and shots. The same seed ends in the same end-state hash, a
// recording of the run replays to it, another seed ends elsewhere, and a
// recording that is not whole is refused before anything runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "game/ContentTextures.h"
#include "game/GameTypes.h"
#include "game/ScenarioCommands.h"
#include "game/ScenarioRunner.h"
#include "game/modes/RunModes.h"
#include "platform/app/App.h"
#include "platform/app/Recording.h"
#include "platform/app/RunCapture.h"
#include "platform/scene/ProcessState.h"
#include "platform/scene/StateHash.h"
#include "platform/store/Prefs.h"
#include "support/GameFixture.h"

namespace {

// Two groups fight for 20 s after a few spawns, an ad-locked pick and a
// burst of fire; the last command reads the hash.
const char* kBattle = R"([
 {"cmd":"ads","fill":true,"watch":"complete"},
 {"cmd":"select","name":"Submachine Gun"},
 {"cmd":"fire","seconds":1},
 {"cmd":"slot","id":0},
 {"cmd":"aim","from":[0,6,-12],"at":[0,0,0]},
 {"cmd":"select","name":"Explosive Barrel"},
 {"cmd":"spawn"},
 {"cmd":"aim","from":[3,6,-12],"at":[3,0,0]},
 {"cmd":"select","name":"Wooden Crate"},
 {"cmd":"spawn"},
 {"cmd":"select","name":"Mine"},
 {"cmd":"advance","seconds":0.5},
 {"cmd":"fight","groups":{"0":["Rifleman",4],"1":["Brawler",4]},"seconds":20},
 {"cmd":"hash"}
])";

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "sandbox-replay-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

struct RunOutcome {
    int code = -1;
    std::string hash;     // from the scenario's last command
    uint64_t endHash = 0;  // what the recorder or replayer printed (0 without one)
    std::string stderrText;
};

class ReplayTest : public ::testing::Test {
protected:
    // One run of the application as main() makes it, from a fresh process state.
    RunOutcome RunApp(uint32_t seed, const run_modes::Request& request, const char* commands = kBattle,
                      bool windowed = false) {
        ResetProcessState();
        RegisterGameTypes();
        // Saved uses bought with an ad are kept between runs in the
        // preferences: every run starts from the same (empty) ones.
        Prefs::DeleteAll();
        AppOptions o;
        o.headless = !windowed;
        o.width = 640;
        o.height = 360;
        o.vsync = false;
        o.assets = GameAssetsRoot();
        o.seed = seed;
        std::stringstream out, err;
        if (commands) {
            nlohmann::json list = nlohmann::json::parse(commands);
            o.run = [list, &out, &err](Engine& engine) {
                ScenarioRunner runner(engine);
                RegisterScenarioCommands(runner);
                return runner.Run(list, out, err);
            };
        }
        RunOutcome r;
        ::testing::internal::CaptureStderr();
        int prepared = run_modes::PrepareRecordOrReplay(request, o);
        if (prepared == run_modes::kGoOn) {
            std::shared_ptr<RunCapture> capture = o.capture;
            App app(o);
            RegisterContentTextures(app.GetEngine().Assets());
            r.code = app.Run();
            if (capture) r.endHash = capture->EndHash();
        } else {
            r.code = prepared;
        }
        r.stderrText = ::testing::internal::GetCapturedStderr() + err.str();
        std::string line;
        while (std::getline(out, line)) {
            nlohmann::json reply = nlohmann::json::parse(line, nullptr, false);
            if (reply.is_object() && reply.value("cmd", "") == "hash") r.hash = reply.value("hash", "");
        }
        return r;
    }
    // The request main() makes for `--scenario FILE [--record RECORD]`.
    run_modes::Request Scripted(const std::string& record = "", const char* commands = kBattle) {
        run_modes::Request q;
        q.scenario = (folder / "scenario.json").string();
        std::ofstream(q.scenario) << commands;
        q.record = record;
        return q;
    }
    TempFolder folder;
};

TEST_F(ReplayTest, BattleEndsInOneStatePerSeedAndItsRecordingReplaysToIt) {
    const std::string file = (folder / "battle.rec").string();
    RunOutcome recorded = RunApp(11, Scripted(file));
    ASSERT_EQ(recorded.code, 0) << recorded.stderrText;
    ASSERT_EQ(recorded.hash.size(), 16u);
    EXPECT_EQ(StateHash::Hex(recorded.endHash), recorded.hash) << "the printed line is the state the run ended in";

    // The same seed again, in the same process, without recording.
    RunOutcome again = RunApp(11, Scripted());
    ASSERT_EQ(again.code, 0) << again.stderrText;
    EXPECT_EQ(again.hash, recorded.hash);

    // The replay takes its seed, scene and commands from the file alone
    // (its answers go to stdout, as in the game).
    run_modes::Request replay;
    replay.replay = file;
    RunOutcome replayed = RunApp(99, replay, nullptr);
    ASSERT_EQ(replayed.code, 0) << replayed.stderrText;
    EXPECT_EQ(replayed.endHash, recorded.endHash);

    RunOutcome otherSeed = RunApp(12, Scripted());
    ASSERT_EQ(otherSeed.code, 0) << otherSeed.stderrText;
    EXPECT_NE(otherSeed.hash, recorded.hash);
}

TEST_F(ReplayTest, RecordingThatIsNotWholeIsRefusedNamingTheFile) {
    // A short real recording to spoil.
    const std::string good = (folder / "short.rec").string();
    const char* brief = R"([{"cmd":"advance","seconds":0.2},{"cmd":"hash"}])";
    RunOutcome recorded = RunApp(3, Scripted(good, brief), brief);
    ASSERT_EQ(recorded.code, 0) << recorded.stderrText;
    std::ifstream in(good, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 20u);

    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    std::string flipped = bytes;
    flipped[bytes.size() / 2] = static_cast<char>(flipped[bytes.size() / 2] ^ 0x10);
    std::string newer = bytes;
    newer[6] = 2;  // the version's low byte, after the six-letter header
    const Case cases[] = {
        {"truncated", bytes.substr(0, bytes.size() - 12), "cut short"},
        {"half", bytes.substr(0, bytes.size() / 2), "cut short"},
        {"flipped", flipped, "damaged"},
        {"newer", newer, "version 2"},
        {"text", "[{\"cmd\":\"hash\"}]", "not a recording"},
        {"empty", "", "not a recording"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = (folder / (std::string(c.name) + ".rec")).string();
        std::ofstream(file, std::ios::binary) << c.bytes;
        run_modes::Request q;
        q.replay = file;
        RunOutcome r = RunApp(3, q, nullptr);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.stderrText.find(file), std::string::npos) << r.stderrText;
        EXPECT_NE(r.stderrText.find(c.says), std::string::npos) << r.stderrText;
    }
    run_modes::Request missing;
    missing.replay = (folder / "absent.rec").string();
    EXPECT_EQ(RunApp(3, missing, nullptr).code, 2);
}

// A run recorded in a window (icons drawn by the GPU, however long that
// takes) replays without one to the same end: the level's loading lasts the
// same frames either way.
TEST_F(ReplayTest, WindowedRecordingReplaysHeadlessToTheSameEnd) {
    const char* brief = R"([
     {"cmd":"select","name":"Explosive Barrel"},
     {"cmd":"aim","from":[0,6,-12],"at":[0,0,0]},
     {"cmd":"spawn"},
     {"cmd":"fight","groups":{"0":["Rifleman",2],"1":["Brawler",2]},"seconds":2},
     {"cmd":"hash"}
    ])";
    const std::string file = (folder / "window.rec").string();
    RunOutcome recorded = RunApp(5, Scripted(file, brief), brief, true);
    ASSERT_EQ(recorded.code, 0) << "needs a display (run under xvfb-run) and OpenGL 3.3\n" << recorded.stderrText;
    Recording rec;
    std::string error;
    ASSERT_TRUE(ReadRecording(file, rec, error)) << error;
    EXPECT_TRUE(rec.windowed);
    EXPECT_EQ(rec.width, 640);

    run_modes::Request replay;
    replay.replay = file;
    RunOutcome replayed = RunApp(5, replay, nullptr);
    ASSERT_EQ(replayed.code, 0) << replayed.stderrText;
    EXPECT_EQ(replayed.endHash, recorded.endHash);
}

}  // namespace

// The job of worker processes: workers that answer, crash, hang or talk
// nonsense (a small stand-in script), cancelling, and a real run of the game
// itself as its workers giving the same odds twice.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include <unistd.h>

#include "odds/OddsJob.h"

namespace fs = std::filesystem;

namespace {

// Drives OddsJob through its life: Start hands it a spec, a number of runs and options, repeated
// Poll calls move it on, and Result gives the figures once it has finished or been cancelled. The
// first tests use a shell script as the worker, built by StandIn with a reply chosen by seed, and
// the script's log of data folders shows which workers began. RealOdds keeps the same fixture and
// polling loop but points the job at the game's own executable. Everything is written under one
// folder per process, which TearDown removes.
class OddsJobTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("odds-job-test-" + std::to_string(::getpid()));
        // The script appends to folders.txt, so lines left by an earlier process with the same id
        // would upset the folder counts.
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_TRUE(OddsSpec::Parse(nlohmann::json::parse(R"({"groups":{"0":["Rifleman",1],"1":["Brawler",1]},"seconds":4})"),
                                    spec, error))
            << error;
    }
    void TearDown() override { fs::remove_all(dir); }

    // A stand-in worker: the job's arguments are --headless --seed N
    // --odds-worker FILE --assets DIR --data DIR; it notes its data folder and
    // answers by seed.
    fs::path StandIn(const std::string& bySeed) {
        fs::path script = dir / "worker.sh";
        // The text in bySeed becomes the branches of the case statement. Before reaching them the
        // script logs its data folder and exits with 4 or 5 if the fight file or the navmesh
        // folder is missing, so a job that set these up wrongly shows as failed runs.
        std::ofstream(script) << "#!/bin/sh\n"
                                 "seed=$3; data=$9\n"
                                 "echo \"$data\" >> " << (dir / "folders.txt").string() << "\n"
                                 "[ -f \"$5\" ] || { echo 'no fight file' >&2; exit 4; }\n"
                                 "[ -d \"$data/navmesh\" ] || { echo 'no shared navigation cache' >&2; exit 5; }\n"
                                 "case $seed in\n" << bySeed << "\n"
                                 "esac\n";
        // Without the execute permission the job could not start the script as a program.
        fs::permissions(script, fs::perms::owner_all);
        return script;
    }
    // Gives a shell command, not the reply itself. The %s is filled from $seed when the script
    // runs, which lets one answer serve several seeds, as in the "1|6)" branch.
    static std::string Answer(int winner) {
        return std::string("printf '{\"odds\":1,\"seed\":%s,\"winner\":") + std::to_string(winner) +
               ",\"undecided\":false,\"placed\":[1,1],\"survivors\":[" + (winner == 0 ? "1,0" : "0,1") +
               "],\"seconds\":3,\"timeToWin\":3,\"sampleSeconds\":1,\"curve\":[[1,1],[1,1],[1,1]]}\\n' \"$seed\"";
    }
    // One line for each worker that got as far as its log line; if no worker has, the file is
    // absent and the list is empty.
    std::vector<std::string> Folders() {
        std::vector<std::string> out;
        std::ifstream in(dir / "folders.txt");
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }
    // Polls the job to its end; the most workers seen at once.
    int RunToEnd(OddsJob& job, double seconds = 120) {
        int most = 0;
        // The deadline turns a job that hangs into a failed expectation instead of a test that
        // blocks for good.
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!job.Finished() && std::chrono::steady_clock::now() < until) {
            job.Poll();
            most = std::max(most, job.Running());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(job.Finished()) << "the job did not end in time";
        return most;
    }

    fs::path dir;
    OddsSpec spec;
    std::string error;
};

TEST_F(OddsJobTest, FailedWorkersAreNamedBySeedAndTheOthersCount) {
    // The seven seeds run from 1. Seeds 1, 6 and 7 answer, while 2 to 5 each fail in a way of
    // their own. With exec, sleep takes over the script's process, so ending that process ends the
    // sleep too; $$ is the script's own process id, so seed 3 dies by the signal after writing to
    // its error stream.
    std::string cases = "1|6) " + Answer(0) + ";;\n" +            //
                        "7) " + Answer(1) + ";;\n" +               //
                        "2) exec sleep 30;;\n" +                            // hangs
                        "3) echo 'about to fall' >&2; kill -SEGV $$;;\n" +  // crashes
                        "4) echo 'no result here';;\n" +                    //
                        "5) echo '{\"odds\":1,\"seed\":5,\"winner\":0}';;\n";  // half a result
    OddsJobOptions options;
    options.executable = StandIn(cases);
    options.workers = 3;
    // Well below the 30 s sleep of seed 2, so that worker is stopped by the limit and does not end
    // by itself.
    options.timeLimit = 3;
    OddsJob job;
    ASSERT_TRUE(job.Start(spec, 7, options, error)) << error;
    EXPECT_TRUE(job.Started());
    EXPECT_EQ(job.Runs(), 7);
    EXPECT_EQ(job.Done(), 0);
    int most = RunToEnd(job);
    EXPECT_LE(most, 3) << "never more workers than asked for";
    // Done counts failed runs too: 3 that answered and 4 that did not.
    EXPECT_EQ(job.Done(), 7);
    EXPECT_EQ(job.Running(), 0);

    const OddsResult& r = job.Result();
    EXPECT_EQ(r.completed, 3);
    EXPECT_EQ(r.failedSeeds, (std::vector<uint32_t>{2, 3, 4, 5}));
    ASSERT_EQ(r.perRun.size(), 7u);
    // Indexed by seed - 1, with an empty entry for seed 1, which succeeds. Seed 5 prints valid
    // JSON that lacks several members, and the reason names "undecided".
    const char* why[] = {"", "took longer than 3 s", "ended by signal 11: about to fall", "printed no result",
                         "\"undecided\""};
    for (uint32_t seed = 2; seed <= 5; ++seed) {
        SCOPED_TRACE(seed);
        // Results are ordered by seed, not by finish: the hanging seed 2 still stands at index 1.
        const OddsRun& run = r.perRun[seed - 1];
        EXPECT_EQ(run.seed, seed);
        EXPECT_TRUE(run.failed);
        EXPECT_NE(run.failure.find(why[seed - 1]), std::string::npos) << run.failure;
    }
    // Seeds 1 and 6 were won by group 0 and seed 7 by group 1.
    EXPECT_EQ(r.groups[0].wins, 2);
    EXPECT_EQ(r.groups[1].wins, 1);

    // Every run had a data folder of its own, gone once it ended.
    std::vector<std::string> folders = Folders();
    EXPECT_EQ(folders.size(), 7u);
    EXPECT_EQ(std::set<std::string>(folders.begin(), folders.end()).size(), folders.size());
    for (const std::string& f : folders) EXPECT_FALSE(fs::exists(f)) << f;
}

TEST_F(OddsJobTest, CancelStopsTheWorkersAndKeepsWhatWasDone) {
    OddsJobOptions options;
    // Seed 1 answers at once and the other seeds sleep, so with two workers the job comes to rest
    // at one run done and two in progress.
    options.executable = StandIn("1) " + Answer(0) + ";;\n*) exec sleep 30;;");
    options.workers = 2;
    OddsJob job;
    ASSERT_TRUE(job.Start(spec, 5, options, error)) << error;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (job.Done() < 1 && std::chrono::steady_clock::now() < until) {
        job.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(job.Done(), 1);
    while (Folders().size() < 3 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The wait for a third logged folder does not poll, so the poll that took in seed 1's answer
    // must already have started the next worker. Three lines mean that both sleepers have really
    // begun, and cancelling then has live processes to stop.
    EXPECT_EQ(job.Running(), 2);
    EXPECT_FALSE(job.Finished());
    job.Cancel();
    EXPECT_TRUE(job.Finished());
    EXPECT_TRUE(job.Cancelled());
    EXPECT_EQ(job.Running(), 0);
    // A stopped worker is not a finished run: of the 5 runs, 1 answered, 2 were cut off and 2 had
    // not begun.
    EXPECT_EQ(job.Done(), 1);
    EXPECT_EQ(job.Result().completed, 1);
    job.Poll();  // nothing starts again
    EXPECT_EQ(job.Running(), 0);
    // Cancelling must clear the data folders of the workers it stopped, as well as that of the run
    // that ended normally.
    for (const std::string& f : Folders()) EXPECT_FALSE(fs::exists(f)) << f;
}

TEST_F(OddsJobTest, StartRefusesWhatCannotRun) {
    OddsSpec empty;
    OddsJob job;
    struct Case {
        const OddsSpec* spec;
        int runs;
        const char* error;
    };
    const Case cases[] = {
        {&spec, 0, "runs must be from 1 to 10000"},
        {&spec, 10001, "runs must be from 1 to 10000"},
        {&empty, 3, "no groups"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        error.clear();
        // The same job object goes through all three refusals and is then started for real below,
        // so a refused Start must leave it neither started nor finished.
        EXPECT_FALSE(job.Start(*c.spec, c.runs, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_FALSE(job.Started());
        EXPECT_FALSE(job.Finished());
    }
    // An executable that cannot start fails each run, with the reason.
    OddsJobOptions options;
    options.executable = dir / "no-such-worker";
    // Start succeeds even though the program does not exist; the trouble appears as a failure on
    // both runs.
    ASSERT_TRUE(job.Start(spec, 2, options, error)) << error;
    RunToEnd(job);
    EXPECT_EQ(job.Result().failed, 2);
    EXPECT_NE(job.Result().perRun[0].failure.find("no-such-worker"), std::string::npos) << job.Result().perRun[0].failure;
}

// ---- the game as its own worker ----

class RealOdds : public OddsJobTest {
protected:
    // Finds the assets under SANDBOX_SOURCE, or under the working folder if that is not set. The
    // navigation cache lies in the fixture's folder, so both passes of a test share it and
    // TearDown removes it.
    OddsJobOptions Options() {
        OddsJobOptions o;
        o.executable = SANDBOX_EXECUTABLE;
        const char* source = std::getenv("SANDBOX_SOURCE");
        o.assets = fs::path(source ? source : ".") / "assets";
        o.navCache = dir / "navmesh";
        return o;
    }
};

TEST_F(RealOdds, ThreeShortFightsGiveTheSameOddsTwice) {
    ASSERT_TRUE(OddsJob::Available());
    // Two against two fight it out in well under 40 s.
    ASSERT_TRUE(OddsSpec::Parse(nlohmann::json::parse(R"({"groups":{"0":["Rifleman",2],"1":["Brawler",2]},"seconds":40})"),
                                spec, error));
    nlohmann::json first;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        // A new job for each pass, so nothing carries over but the files in the navigation cache;
        // the second pass must give the same fights with that cache already filled.
        OddsJob job;
        ASSERT_TRUE(job.Start(spec, 3, Options(), error)) << error;
        RunToEnd(job, 300);
        const OddsResult& r = job.Result();
        for (const OddsRun& run : r.perRun) EXPECT_FALSE(run.failed) << "seed " << run.seed << ": " << run.failure;
        ASSERT_EQ(r.completed, 3);
        for (const OddsRun& run : r.perRun) {
            EXPECT_EQ(run.placed, (std::vector<int>{2, 2}));
            ASSERT_FALSE(run.curve.empty());
            EXPECT_EQ(run.curve[0], (std::vector<int>{2, 2})) << "all stand at the start";
            // The small margin lets the last step run slightly past the 40 s limit.
            EXPECT_LE(run.seconds, 40.1);
            // The cast drops the fraction: a fight of 12.6 s needs at least 12 samples.
            EXPECT_GE(run.curve.size(), static_cast<size_t>(run.seconds)) << "a sample every second";
            // A winner is named exactly when the fight was decided and somebody still stands; if
            // both groups fall, there is none.
            EXPECT_EQ(run.winner >= 0, !run.undecided && (run.survivors[0] + run.survivors[1]) > 0);
        }
        nlohmann::json all = nlohmann::json::array();
        // Whole runs are compared, curves and times included, so a value taken from the wall clock
        // in ToJson would break the match.
        for (const OddsRun& run : r.perRun) all.push_back(run.ToJson());
        if (pass == 0) first = all;
        else EXPECT_EQ(all, first) << "the same seeds fight the same fights";
        // Fails just when all three fights last equally long; two of them may agree by chance.
        EXPECT_FALSE(r.perRun[0].seconds == r.perRun[1].seconds && r.perRun[1].seconds == r.perRun[2].seconds)
            << "other seeds, other fights";
    }
    EXPECT_FALSE(fs::is_empty(dir / "navmesh")) << "the workers kept the level's mesh in the shared cache";
}

TEST_F(RealOdds, AWorkerThatCannotRunIsAFailedRun) {
    OddsSpec unknown;
    // Parsing checks the shape of the file, not whether an NPC exists, so "Nobody" passes here and
    // is refused later by the worker.
    ASSERT_TRUE(OddsSpec::Parse(nlohmann::json::parse(R"({"groups":{"0":["Rifleman",1],"1":["Nobody",1]},"seconds":4})"),
                                unknown, error));
    struct Case {
        const OddsSpec* spec;
        std::vector<std::string> extraArgs;
        const char* why;
    };
    // The two cases end at different stages: an unknown option gives status 2, and a fight that
    // cannot be staged gives status 1 with the worker's own message carried into the failure.
    const Case cases[] = {
        {&spec, {"--no-such-option"}, "exited with status 2: "},
        {&unknown, {}, "exited with status 1: sandbox: the fight could not be staged: no NPC named \"Nobody\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        OddsJobOptions o = Options();
        o.extraArgs = c.extraArgs;
        OddsJob job;
        ASSERT_TRUE(job.Start(*c.spec, 1, o, error)) << error;
        RunToEnd(job, 120);
        ASSERT_EQ(job.Result().failed, 1);
        const std::string& why = job.Result().perRun[0].failure;
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

}  // namespace

// The panel's fights run for real: the game itself started as its worker
// processes through the odds job, to the figures, and a cancel that leaves
// no worker behind; and how many workers it starts.
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "PanelRig.h"

#ifndef SANDBOX_EXECUTABLE
#error "the build names the game executable the workers run"
#endif

namespace {
// Child processes of this one that have not been reaped or have not ended.
int LiveChildren() {
    int n = 0;
    DIR* d = opendir("/proc");
    if (!d) return -1;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in("/proc/" + name + "/stat");
        std::string line;
        if (!std::getline(in, line)) continue;
        // pid (comm) state ppid ...; comm may hold spaces, so read after the last ')'.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        char state = 0;
        int ppid = 0;
        rest >> state >> ppid;
        n += ppid == ::getpid();
    }
    closedir(d);
    return n;
}

class WhoWouldWinRunTest : public PanelRig {
protected:
    void SetUp() override {
        PanelRig::SetUp();
        panel->makeJob = [] {
            OddsJobOptions o;
            o.executable = SANDBOX_EXECUTABLE;
            o.workers = 2;
            return MakeWorkerOddsJob(o);
        };
        Npc("Rifleman", 0);
        Npc("Brawler", 1);
    }
    // Frames until the job ends or `seconds` of wall time pass.
    void FramesUntilDone(double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (panel->GetState() == WhoWouldWinPanel::State::Running && std::chrono::steady_clock::now() < until)
            Frames(1);
    }
};

TEST_F(WhoWouldWinRunTest, WorkerProcessesFightItOutAndThePanelShowsTheirFigures) {
    OpenPanel();
    ASSERT_EQ(panel->GetState(), WhoWouldWinPanel::State::Idle) << panel->Note();
    panel->fightSeconds = 4;
    panel->SetRuns(2);
    ASSERT_TRUE(panel->Run());
    FramesUntilDone(300);
    ASSERT_EQ(panel->GetState(), WhoWouldWinPanel::State::Done) << panel->Message();
    const OddsResult* r = panel->Result();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->runs, 2);
    EXPECT_EQ(r->failed, 0) << (r->perRun.empty() ? "" : r->perRun[0].failure);
    ASSERT_EQ(r->groups.size(), 2u);
    int outcomes = r->undecided + r->noneStanding;
    for (const OddsGroupFigures& g : r->groups) outcomes += g.wins;
    EXPECT_EQ(outcomes, r->completed) << "every fight ends one way";
    ASSERT_EQ(panel->FigureTexts().size(), 2u);
    EXPECT_EQ(panel->FigureTexts()[0].rfind("RED: 1 Rifleman", 0), 0u) << panel->FigureTexts()[0];
    EXPECT_EQ(LiveChildren(), 0);
}

TEST_F(WhoWouldWinRunTest, ClosingTheMenuMidRunLeavesNoWorkerBehind) {
    OpenPanel();
    panel->fightSeconds = 600;  // far longer than the test waits
    panel->SetRuns(4);
    ASSERT_TRUE(panel->Run());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (LiveChildren() == 0 && std::chrono::steady_clock::now() < until) Frames(1);
    ASSERT_GT(LiveChildren(), 0) << "the workers started";
    Key("escape");
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_EQ(LiveChildren(), 0);
}
}  // namespace

namespace {
TEST(WhoWouldWinWorkers, TheGameKeepsACoreUnlessTheCountIsAuthored) {
    struct Case {
        int authored;
        unsigned cores;
        int workers;
    };
    const Case cases[] = {{0, 8, 7}, {0, 2, 1}, {0, 1, 1}, {0, 0, 1}, {3, 8, 3}, {12, 4, 12}};
    for (const Case& c : cases)
        EXPECT_EQ(WhoWouldWinWorkers(c.authored, c.cores), c.workers) << c.authored << " authored, " << c.cores << " cores";
}
}  // namespace

// The "odds" scenario command over the level's panel: its members checked
// before anything runs, the figures it answers, and how it fails.
#include "PanelRig.h"
#include "support/WithScenarioRunner.h"

namespace {
class OddsCommandTest : public WithScenarioRunner<PanelRig> {};

TEST_F(OddsCommandTest, BadMembersAreRefusedBeforeAnythingRuns) {
    // Covers a missing `runs`, numbers out of range, a fraction, a number given as a string, and a
    // member the command does not take.
    const char* bad[] = {
        R"([{"cmd":"odds"}])",
        R"([{"cmd":"odds","runs":0}])",
        R"([{"cmd":"odds","runs":10001}])",
        R"([{"cmd":"odds","runs":2.5}])",
        R"([{"cmd":"odds","runs":"20"}])",
        R"([{"cmd":"odds","runs":20,"seconds":0}])",
        R"([{"cmd":"odds","runs":20,"seconds":3601}])",
        R"([{"cmd":"odds","runs":20,"timeout":0}])",
        R"([{"cmd":"odds","runs":20,"group":1}])",
    };
    for (const char* text : bad) {
        std::string message;
        EXPECT_FALSE(runner->Check(nlohmann::json::parse(text), message)) << text;
        EXPECT_NE(message.find("\"odds\""), std::string::npos) << message;
    }
    std::string message;
    // With 0 refused above, this pins 1 as the least accepted `runs` and `seconds`.
    EXPECT_TRUE(runner->Check(nlohmann::json::parse(R"([{"cmd":"odds","runs":1,"seconds":1,"timeout":3600}])"), message))
        << message;
}

TEST_F(OddsCommandTest, ItOpensThePanelRunsTheFightsAndAnswersTheShownFigures) {
    Npc("Rifleman", 0);
    Npc("Rifleman", 0);
    Npc("Brawler", 1);
    // The fifth poll ends the job, and `winners` repeats over the eight fights as 1, 0, 1, 1, 1,
    // 0, 1, 1: six wins for green, two for red.
    jobs.finishAfter = 5;
    jobs.winners = {1, 0, 1, 1};  // green three in four
    auto replies = Commands(R"([{"cmd":"odds","runs":8,"seconds":25}])");
    ASSERT_EQ(replies.size(), 1u);
    const nlohmann::json& r = replies[0];
    EXPECT_FALSE(r.contains("error")) << r.dump();
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_TRUE(spawner->IsMenuOpen());
    EXPECT_EQ(jobs.runs, 8);
    EXPECT_EQ(jobs.spec.seconds, 25);
    EXPECT_GE(jobs.polls, 5) << "the game ran frames while the job went on";
    EXPECT_EQ(r["state"], "done");
    EXPECT_EQ(r["message"], "After 8 fights");
    EXPECT_EQ(r["level"], nlohmann::json::array({"RED: 2 Rifleman", "GREEN: 1 Brawler"}));
    EXPECT_EQ(r["runs"], 8);
    EXPECT_EQ(r["completed"], 8);
    EXPECT_EQ(r["undecided"], 0);
    ASSERT_EQ(r["groups"].size(), 2u);
    const nlohmann::json& green = r["groups"][1];
    EXPECT_EQ(green["group"], 1);
    EXPECT_EQ(green["name"], "GREEN");
    EXPECT_EQ(green["fighters"], "1 Brawler");
    EXPECT_EQ(green["wins"], 6);
    EXPECT_DOUBLE_EQ(green["winRate"].get<double>(), 0.75);
    const WilsonInterval w = Wilson(6, 8);
    EXPECT_DOUBLE_EQ(green["interval"][0].get<double>(), w.low);
    EXPECT_DOUBLE_EQ(green["interval"][1].get<double>(), w.high);
    // Finish gives every decided fight a winning time of 12, so the mean is 12 however many fights
    // green wins.
    EXPECT_DOUBLE_EQ(green["meanTimeToWin"].get<double>(), 12);
    EXPECT_EQ(green["text"], panel->FigureTexts()[1]);
    EXPECT_TRUE(r["groups"][0]["meanTimeToWin"].is_number());
}

TEST_F(OddsCommandTest, ItFailsWithTheReasonThePanelGives) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* error;
        const char* state;
    };
    // The order matters, because the cases share one level and one `jobs`. The third reuses the
    // NPCs of the second and just makes workers available again; `finishAfter` stays at -1, so its
    // polls never finish the job.
    const std::vector<Case> cases = {
        {"an empty level", [] {}, "fewer than two groups", "idle"},
        {"no workers", [this] {
             Npc("Rifleman", 0);
             Npc("Brawler", 1);
             jobs.available = false;
         }, "worker processes are not available", "unavailable"},
        {"fights that outlast the timeout", [this] { jobs.available = true; }, "did not finish within the timeout",
         "cancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        auto replies = Commands(R"([{"cmd":"odds","runs":20,"timeout":1}])", 1);
        ASSERT_EQ(replies.size(), 1u);
        const nlohmann::json& r = replies[0];
        ASSERT_TRUE(r.contains("error")) << r.dump();
        EXPECT_NE(r["error"].get<std::string>().find(c.error), std::string::npos) << r["error"];
        EXPECT_EQ(r["state"], c.state);
    }
    EXPECT_EQ(jobs.started, 1) << "only the last case started fights";
    EXPECT_EQ(jobs.cancelled, 1);
    EXPECT_EQ(jobs.alive, 0);
}
}  // namespace

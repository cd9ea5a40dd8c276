// The figures of a set of runs: the Wilson interval against published
// values, wins and means over the runs that count, and the per-run results
// as the workers write them.
#include <gtest/gtest.h>

#include "odds/OddsJob.h"

namespace {

// Checks the arithmetic behind the odds in three layers: Wilson alone, Summarise over a set of
// hand-made runs, and the JSON line that carries one run from a worker. MakeRun builds the runs
// and the fixture's SetUp keeps six of them, chosen so that a win for either group, an undecided
// fight, a fight with nobody left and a failed worker all occur. The expected means are written as
// sums over those runs, so changing a run means changing the sums as well.
TEST(OddsStats, WilsonIntervalMatchesKnownValues) {
    struct Case {
        int wins, n;
        double low, high;
    };
    // The edge cases can be worked by hand with z = 1.96, where z squared is 3.8416. For 0 of 10
    // the upper end is 3.8416 / 13.8416 = 0.277540, and for 10 of 10 the lower end is its mirror,
    // 10 / 13.8416 = 0.722460.
    const Case cases[] = {
        {0, 10, 0.0, 0.277540},     {5, 10, 0.236590, 0.763410}, {10, 10, 0.722460, 1.0},
        {22, 50, 0.311620, 0.576942}, {1, 1, 0.206543, 1.0},       {81, 263, 0.255288, 0.366211},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.wins) + " of " + std::to_string(c.n));
        WilsonInterval w = Wilson(c.wins, c.n);
        EXPECT_NEAR(w.low, c.low, 1e-6);
        EXPECT_NEAR(w.high, c.high, 1e-6);
        EXPECT_GE(w.low, 0.0);
        EXPECT_LE(w.high, 1.0);
    }
    // No runs must give an interval of zeros and not a division by zero.
    WilsonInterval none = Wilson(0, 0);
    EXPECT_EQ(none.low, 0.0);
    EXPECT_EQ(none.high, 0.0);
    // A wider z widens it.
    EXPECT_LT(Wilson(5, 10, 2.576).low, Wilson(5, 10).low);
}

// Sets neither undecided nor failed; a caller that needs one sets it afterwards. The length in
// seconds is taken as the number of samples in the curve.
OddsRun MakeRun(uint32_t seed, int winner, std::vector<int> survivors, double timeToWin,
            std::vector<std::vector<int>> curve) {
    OddsRun r;
    r.seed = seed;
    r.winner = winner;
    r.placed = {3, 3};
    r.survivors = std::move(survivors);
    r.timeToWin = timeToWin;
    r.curve = std::move(curve);
    r.seconds = static_cast<double>(r.curve.size());
    return r;
}

// Tests also pick runs by position: runs[0] is a sound result won by group 1, and runs[1] is the
// failed one. Reordering the list would change what they test.
class OddsSummary : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(OddsSpec::Parse(nlohmann::json::parse(R"({"groups":{"0":["Rifleman",3],"1":["Brawler",3]}})"), spec,
                                    error));
        // Handed over in finishing order, not by seed.
        OddsRun failed;
        // A failed run has no survivors and no curve, so it has to be kept out of the means and
        // not counted as zeros.
        failed.seed = 5;
        failed.failed = true;
        failed.failure = "ended by signal 11";
        OddsRun undecided = MakeRun(3, -1, {1, 2}, -1, {{3, 3}, {2, 2}, {1, 2}});
        undecided.undecided = true;
        runs = {
            MakeRun(4, 1, {0, 1}, 4.0, {{3, 3}, {2, 3}, {1, 2}, {0, 1}}),
            failed,
            undecided,
            MakeRun(1, 0, {2, 0}, 2.0, {{3, 3}, {2, 1}}),  // over early: holds 2 and 0
            MakeRun(2, 0, {3, 0}, 6.0, {{3, 3}, {3, 2}, {3, 1}, {3, 0}}),
            MakeRun(6, -1, {0, 0}, -1, {{3, 3}, {0, 0}}),  // both fell at once
        };
    }
    OddsSpec spec;
    std::string error;
    std::vector<OddsRun> runs;
};

TEST_F(OddsSummary, CountsWinsAndMeansOverTheRunsThatCount) {
    // Seven is the number of runs asked for, while six are handed over, so runs stays 7 although
    // completed and failed add up to 6.
    OddsResult r = Summarise(spec, runs, 7);
    EXPECT_EQ(r.runs, 7);
    EXPECT_EQ(r.completed, 5);
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(r.failedSeeds, std::vector<uint32_t>{5});
    // Seeds 3 and 6 both have winner -1 but are counted apart: in seed 3 both groups still stood,
    // in seed 6 neither did.
    EXPECT_EQ(r.undecided, 1);
    EXPECT_EQ(r.noneStanding, 1);
    ASSERT_EQ(r.perRun.size(), 6u);
    for (size_t i = 1; i < r.perRun.size(); ++i) EXPECT_LT(r.perRun[i - 1].seed, r.perRun[i].seed) << "ordered by seed";

    ASSERT_EQ(r.groups.size(), 2u);
    const OddsGroupFigures& red = r.groups[0];
    const OddsGroupFigures& green = r.groups[1];
    EXPECT_EQ(red.group, 0);
    EXPECT_EQ(red.label, "Red: 3 Rifleman");
    EXPECT_EQ(green.label, "Green: 3 Brawler");
    EXPECT_EQ(red.wins, 2);
    EXPECT_EQ(green.wins, 1);
    // The divisor is the 5 completed runs, including the undecided one and the one with nobody
    // left, so the two rates add up to 0.6 and not 1.
    EXPECT_DOUBLE_EQ(red.winRate, 2.0 / 5);
    EXPECT_DOUBLE_EQ(green.winRate, 1.0 / 5);
    EXPECT_NEAR(red.interval.low, Wilson(2, 5).low, 1e-12);
    EXPECT_NEAR(red.interval.high, Wilson(2, 5).high, 1e-12);
    EXPECT_DOUBLE_EQ(red.meanSurvivors, (0 + 1 + 2 + 3 + 0) / 5.0);
    EXPECT_DOUBLE_EQ(green.meanSurvivors, (1 + 2 + 0 + 0 + 0) / 5.0);
    // Averaged over the group's own wins, seeds 1 and 2; the -1 of a run without a winner must not
    // enter it.
    EXPECT_DOUBLE_EQ(red.meanTimeToWin, (2.0 + 6.0) / 2);
    EXPECT_DOUBLE_EQ(green.meanTimeToWin, 4.0);

    // The curves run as long as the longest fight; a shorter one holds its end.
    ASSERT_EQ(red.meanCurve.size(), 4u);
    EXPECT_DOUBLE_EQ(red.meanCurve[0], 3.0);
    // At 3 s: seed 1 holds 2, seed 2 has 3, seed 3 holds 1, seed 4 has 0, seed 6 holds 0.
    EXPECT_DOUBLE_EQ(red.meanCurve[3], (2 + 3 + 1 + 0 + 0) / 5.0);
    // At 1 s green has 1, 2, 2, 3 and 0 in seeds 1, 2, 3, 4 and 6, which makes 8 / 5 = 1.6.
    EXPECT_DOUBLE_EQ(green.meanCurve[1], (1 + 2 + 2 + 3 + 0) / 5.0);
}

TEST_F(OddsSummary, TheSameRunsInAnyOrderGiveTheSameFigures) {
    std::vector<OddsRun> reversed(runs.rbegin(), runs.rend());
    // The match is exact, so the order in which runs finish must not show even in the last digits
    // of a mean.
    EXPECT_EQ(Summarise(spec, runs, 7).ToJson(), Summarise(spec, reversed, 7).ToJson());
}

TEST_F(OddsSummary, NothingToCountGivesZerosAndNoTimeToWin) {
    OddsResult none = Summarise(spec, {}, 3);
    EXPECT_EQ(none.completed, 0);
    ASSERT_EQ(none.groups.size(), 2u);
    EXPECT_EQ(none.groups[0].wins, 0);
    EXPECT_EQ(none.groups[0].winRate, 0.0);
    // With no win to average, -1 stands for no time; in the JSON it becomes null, as checked
    // below.
    EXPECT_EQ(none.groups[0].meanTimeToWin, -1.0);
    EXPECT_TRUE(none.groups[0].meanCurve.empty());

    OddsResult onlyFailed = Summarise(spec, {runs[1]}, 1);
    EXPECT_EQ(onlyFailed.failed, 1);
    EXPECT_EQ(onlyFailed.completed, 0);
    EXPECT_EQ(onlyFailed.groups[1].meanSurvivors, 0.0);
    EXPECT_EQ(onlyFailed.ToJson()["groups"][0]["meanTimeToWin"], nullptr);
}

TEST_F(OddsSummary, AWorkersLineReadsBackAndABadOneIsRefused) {
    const OddsRun& original = runs[0];
    OddsRun back;
    // The 2 is the number of groups, against which the lengths of the per-group lists are checked.
    ASSERT_TRUE(OddsRun::FromJson(original.ToJson(), 2, back, error)) << error;
    EXPECT_EQ(back.ToJson(), original.ToJson());
    EXPECT_EQ(back.winner, 1);
    EXPECT_EQ(back.curve.size(), 4u);

    struct Case {
        const char* change;  // a JSON merge patch on a good line
        const char* member;
    };
    const Case cases[] = {
        {R"({"odds":null})", "odds"},
        {R"({"seed":-1})", "seed"},
        {R"({"winner":"red"})", "winner"},
        {R"({"survivors":[1]})", "survivors"},  // one group short
        {R"({"placed":[1,-2]})", "placed"},
        {R"({"curve":[[1,2],[3]]})", "curve"},
        {R"({"seconds":"x"})", "seconds"},
        {R"({"undecided":1})", "undecided"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        nlohmann::json line = original.ToJson();
        // A merge patch removes a member given as null, and replaces a list whole instead of
        // merging it, so "survivors":[1] really leaves one entry.
        line.merge_patch(nlohmann::json::parse(c.change));
        OddsRun out;
        // The good line has seed 4, so 99 can survive just if the refused line was not copied into
        // the run.
        out.seed = 99;
        error.clear();
        EXPECT_FALSE(OddsRun::FromJson(line, 2, out, error));
        EXPECT_NE(error.find(std::string("\"") + c.member + "\""), std::string::npos) << error;
        EXPECT_EQ(out.seed, 99u) << "a refused line leaves the run alone";
    }
}

}  // namespace

// The odds chart, read back from its pixels: each group's bar stands where
// its win rate says, in its colour, with the interval's whisker over it; the
// curves are drawn in the same colours; the PNG reads back as drawn.
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "odds/OddsChart.h"
#include "platform/render/TextureMaker.h"

namespace {

// Makes runs by hand, turns them into figures with Summarise, has OddsChart draw those, and then
// reads pixels at the places the chart itself reports through Bar, UndecidedBar, BarsArea and
// CurvesArea. Geometry is thus checked twice: the rectangles against the win rates, and the pixels
// against the rectangles. The runs place four fighters in both groups, matching the spec that the
// fixture parses.
OddsRun Won(uint32_t seed, int winner, bool undecided = false) {
    OddsRun r;
    r.seed = seed;
    r.winner = undecided ? -1 : winner;
    r.undecided = undecided;
    r.placed = {4, 4};
    r.survivors = {winner == 0 ? 2 : 0, winner == 1 ? 3 : 0};
    // An undecided run leaves both groups standing, so this replaces the survivors worked out from
    // the winner.
    if (undecided) r.survivors = {1, 1};
    r.timeToWin = undecided ? -1 : 10;
    // Integer division steps the curve down from 4 and lands exactly on the survivors at k = 10.
    // With 2 left, k = 4 gives 4 - 8/10 = 4, k = 5 gives 4 - 10/10 = 3, and k = 10 gives 4 - 20/10
    // = 2.
    for (int k = 0; k <= 10; ++k)
        r.curve.push_back({4 - k * (4 - r.survivors[0]) / 10, 4 - k * (4 - r.survivors[1]) / 10});
    r.seconds = 10;
    return r;
}

class OddsChartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(OddsSpec::Parse(nlohmann::json::parse(R"({"groups":{"0":["Rifleman",4],"1":["Brawler",4]}})"), spec, error));
    }
    // Compares red, green and blue one by one; alpha plays no part.
    static bool Near(Color c, Color want, float tolerance = 0.02f) {
        return std::fabs(c.r - want.r) <= tolerance && std::fabs(c.g - want.g) <= tolerance &&
               std::fabs(c.b - want.b) <= tolerance;
    }
    OddsSpec spec;
    std::string error;
};

TEST_F(OddsChartTest, BarsStandAtTheWinRatesInTheGroupsColours) {
    // Red wins 3 of 4, green 1 of 4.
    OddsResult result = Summarise(spec, {Won(1, 0), Won(2, 0), Won(3, 1), Won(4, 0)}, 4);
    OddsChart chart(result, "Who would win?");
    Texture image = chart.Draw();
    ASSERT_EQ(image.Width(), 1400);
    ASSERT_EQ(image.Height(), 700);
    const Rect area = chart.BarsArea();
    const float rates[] = {0.75f, 0.25f};
    const Color colours[] = {Color::red(), Color::green()};
    for (size_t g = 0; g < 2; ++g) {
        SCOPED_TRACE(g);
        Rect bar = chart.Bar(g);
        EXPECT_NEAR(bar.height, rates[g] * area.height, 1.5f);
        EXPECT_NEAR(bar.yMax(), area.yMax(), 0.5f) << "bars stand on the axis";
        // Off the whisker (which runs up the middle): the group's colour from top to bottom.
        int x = static_cast<int>(bar.x + bar.width * 0.2f);
        for (float f : {0.05f, 0.5f, 0.95f})
            EXPECT_TRUE(Near(image.GetPixel(x, static_cast<int>(bar.y + bar.height * f)), colours[g])) << f;
        // Just above it, no bar.
        EXPECT_FALSE(Near(image.GetPixel(x, static_cast<int>(bar.y) - 4), colours[g]));
        // The whisker reaches the interval's top, above the bar, in white.
        const WilsonInterval iv = result.groups[g].interval;
        // Must hold before the next sample makes sense: if the interval ended at the rate, the
        // point midway would not lie above the bar.
        ASSERT_GT(iv.high, rates[g]);
        int cx = static_cast<int>(bar.x + bar.width / 2);
        // Pixel rows grow downwards, so a rate is measured up from yMax. For 3 wins of 4 the
        // interval ends near 0.95, and the sample midway to the bar's top sits near 0.85, where
        // the whisker has no bar behind it.
        float topY = area.yMax() - static_cast<float>(iv.high) * area.height;
        Color whisker = image.GetPixel(cx, static_cast<int>((topY + bar.y) / 2));
        EXPECT_GT(whisker.r, 0.9f);
        EXPECT_GT(whisker.g, 0.9f);
        EXPECT_GT(whisker.b, 0.9f);
    }
    EXPECT_LT(chart.Bar(0).xMax(), chart.Bar(1).x) << "side by side, in group order";
    EXPECT_EQ(chart.UndecidedBar().width, 0.0f) << "no undecided run, no undecided bar";

    // Each group's curve is drawn in its colour in the right-hand plot.
    const Rect curves = chart.CurvesArea();
    EXPECT_GE(curves.x, area.xMax());
    // Counts matching pixels rather than tracing the line, since a match adds 1 and a miss 0. The
    // wider tolerance also takes in pixels slightly off the pure colour.
    int seen[2] = {0, 0};
    for (int y = static_cast<int>(curves.y); y < static_cast<int>(curves.yMax()); ++y)
        for (int x = static_cast<int>(curves.x); x < static_cast<int>(curves.xMax()); ++x)
            for (int g = 0; g < 2; ++g) seen[g] += Near(image.GetPixel(x, y), colours[g], 0.05f);
    EXPECT_GT(seen[0], 1000) << "a 3-pixel line across the plot";
    EXPECT_GT(seen[1], 1000);
}

TEST_F(OddsChartTest, UndecidedFightsGetAGreyBarAndAGroupWithoutWinsNone) {
    OddsResult result = Summarise(spec, {Won(1, 0), Won(2, 0, true)}, 2);
    OddsChart chart(result, "t");
    Texture image = chart.Draw();
    Rect grey = chart.UndecidedBar();
    ASSERT_GT(grey.width, 0.0f);
    // One undecided run of two is a rate of 0.5, so the grey bar takes half the height of the
    // plot.
    EXPECT_NEAR(grey.height, 0.5f * chart.BarsArea().height, 1.5f);
    EXPECT_GT(grey.x, chart.Bar(1).xMax()) << "after the groups";
    EXPECT_TRUE(Near(image.GetPixel(static_cast<int>(grey.x + 3), static_cast<int>(grey.y + grey.height / 2)),
                     OddsChart::UndecidedColour()));
    // A group without wins keeps its place on the axis with no height, while an index past the
    // last group gives a bar with no width.
    EXPECT_EQ(chart.Bar(1).height, 0.0f);
    EXPECT_EQ(chart.Bar(5).width, 0.0f) << "no such group";
}

TEST_F(OddsChartTest, ThePngReadsBackAsDrawn) {
    // The process id keeps test processes that run side by side out of one another's folder.
    auto dir = std::filesystem::temp_directory_path() / ("odds-chart-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    OddsResult result = Summarise(spec, {Won(1, 0), Won(2, 1)}, 2);
    ASSERT_TRUE(WriteOddsChart(dir / "chart.png", result, "Who would win?", error)) << error;
    Texture back;
    ASSERT_TRUE(ImageFile::Read(dir / "chart.png", back, error)) << error;
    // Drawn afresh from the same result, so the exact match below needs a repeatable drawing as
    // well as a PNG that loses nothing.
    Texture drawn = OddsChart(result, "Who would win?").Draw();
    ASSERT_EQ(back.Width(), drawn.Width());
    EXPECT_EQ(back.Pixels(), drawn.Pixels());

    // The parent folder is not made on demand: the write fails and the message names the path.
    EXPECT_FALSE(WriteOddsChart(dir / "no-folder" / "chart.png", result, "t", error));
    EXPECT_NE(error.find("no-folder"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

}  // namespace

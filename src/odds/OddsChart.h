#pragma once
// The chart of a set of odds, drawn into an RGBA image: on the left each
// group's win rate as a bar in its colour with the whiskers of its 95 %
// interval (and a grey bar for undecided fights), on the right the mean
// survivors of each group over the fight's time as lines, with axes, ticks,
// labels, a title and a legend.
#include <filesystem>
#include <string>

#include "odds/OddsJob.h"
#include "platform/math/Bounds.h"
#include "platform/render/Texture.h"

class OddsChart {
public:
    OddsChart(const OddsResult& result, std::string title, int width = 1400, int height = 700);

    // Draws the whole chart.
    Texture Draw() const;

    // Where things are drawn (pixels, top-left origin), for a caller that
    // adds to the picture or checks it.
    Rect BarsArea() const { return bars_; }
    Rect CurvesArea() const { return curves_; }
    // The bar of the group at this index of the result (zero height for no wins).
    Rect Bar(size_t group) const;
    // The undecided bar, after the groups' (zero width when no run was undecided).
    Rect UndecidedBar() const;
    // The colour the undecided bar is drawn in.
    static Color UndecidedColour();

private:
    float BarSlot(size_t index, float& width) const;
    float RateY(double rate) const;

    const OddsResult& result_;
    std::string title_;
    int width_, height_;
    Rect bars_, curves_;
};

// Draws the chart and writes it as PNG; false with an error naming the file.
bool WriteOddsChart(const std::filesystem::path& file, const OddsResult& result, const std::string& title,
                    std::string& error);

/*
 * Paints an OddsResult into a picture with two panels, win rates as bars on the left and mean
 * survivors as curves on the right. The OddsChart constructor fixes both plot areas, and the bar
 * methods turn rates into rectangles inside them, so Draw and a caller asking for a bar's place
 * get the same figures. Draw does its painting through Canvas, whose fills, lines and text all end
 * in Blend. Later marks cover earlier ones, which makes the order of the drawing calls matter.
 * WriteOddsChart runs the whole path from a result to a PNG file.
 */
#include "odds/OddsChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/render/TextureMaker.h"
#include "platform/ui/Font.h"

namespace {
const Color kBackground{0.10f, 0.11f, 0.13f, 1};
const Color kPanel{0.14f, 0.15f, 0.18f, 1};
const Color kGrid{1, 1, 1, 0.08f};
const Color kAxis{0.72f, 0.73f, 0.77f, 1};
const Color kText{0.93f, 0.93f, 0.95f, 1};
const Color kDim{0.64f, 0.66f, 0.70f, 1};
const Color kWhisker{0.97f, 0.97f, 0.97f, 1};

// Drawing into RGBA8 pixels, blended over what is there.
class Canvas {
public:
    // Keeps references to the texture and its pixel buffer, so the texture must outlive the
    // canvas.
    explicit Canvas(Texture& t) : t_(t), px_(t.MutablePixels()) {}

    // Pixels outside the picture are dropped here, which lets the other methods draw past its
    // edges. `cover` scales the colour's alpha: a white grid line at alpha 0.08 over a channel
    // value of 36 gives 36 * 0.92 + 255 * 0.08 = 53.5, stored as 54.
    void Blend(int x, int y, Color c, float cover = 1) {
        if (x < 0 || y < 0 || x >= t_.Width() || y >= t_.Height()) return;
        float a = std::clamp(c.a * cover, 0.0f, 1.0f);
        if (a <= 0) return;
        uint8_t* p = &px_[(static_cast<size_t>(y) * t_.Width() + x) * 4];
        const float src[3] = {c.r, c.g, c.b};
        for (int k = 0; k < 3; ++k) {
            float d = p[k] / 255.0f;
            p[k] = static_cast<uint8_t>(std::lround(std::clamp(src[k] * a + d * (1 - a), 0.0f, 1.0f) * 255));
        }
        // The picture stays opaque however faint the colour blended in.
        p[3] = 255;
    }

    // Edges are rounded to whole pixels and the right and bottom ones are left out, so fills
    // sharing an edge neither overlap nor leave a gap: 10.4 to 12.6 covers columns 10, 11 and 12.
    // The corners may come in either order.
    void Fill(float x0, float y0, float x1, float y1, Color c) {
        int ix0 = static_cast<int>(std::lround(std::min(x0, x1))), ix1 = static_cast<int>(std::lround(std::max(x0, x1)));
        int iy0 = static_cast<int>(std::lround(std::min(y0, y1))), iy1 = static_cast<int>(std::lround(std::max(y0, y1)));
        for (int y = iy0; y < iy1; ++y)
            for (int x = ix0; x < ix1; ++x) Blend(x, y, c);
    }
    void Fill(const Rect& r, Color c) { Fill(r.x, r.y, r.xMax(), r.yMax(), c); }

    // A line `width` pixels thick with soft edges and round ends.
    void Line(float x0, float y0, float x1, float y1, float width, Color c) {
        const float h = width * 0.5f;
        // The box goes one pixel beyond the half width, enough to hold the soft edge.
        int minX = static_cast<int>(std::floor(std::min(x0, x1) - h - 1)), maxX = static_cast<int>(std::ceil(std::max(x0, x1) + h + 1));
        int minY = static_cast<int>(std::floor(std::min(y0, y1) - h - 1)), maxY = static_cast<int>(std::ceil(std::max(y0, y1) + h + 1));
        const float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
        for (int y = minY; y <= maxY; ++y)
            for (int x = minX; x <= maxX; ++x) {
                float px = x + 0.5f, py = y + 0.5f;
                // The nearest point on the segment to the pixel's centre, as a fraction of its
                // length. Clamping it to the ends is what makes them round; a segment of no length
                // becomes a dot.
                float t = len2 > 0 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0f, 1.0f) : 0;
                float ex = x0 + dx * t - px, ey = y0 + dy * t - py;
                float d = std::sqrt(ex * ex + ey * ey);
                // Coverage falls from 1 to 0 across the last pixel. For a width of 3, a distance
                // of 1 is fully covered, 1.75 gets 0.25 and 2 gets nothing.
                float cover = std::clamp(h + 0.5f - d, 0.0f, 1.0f);
                if (cover > 0) Blend(x, y, c, cover);
            }
    }

    // Text with its anchor at (x, y); returns its width.
    float Text(const std::string& text, float x, float y, int size, Color c, TextAnchor anchor, bool bold = false) {
        FontAtlas& font = FontAtlas::Get(size, bold);
        // The rectangle has no size, so the anchor alone decides on which side of (x, y) the text
        // lies.
        TextLayout layout = LayoutText(font, text, Rect(x, y, 0, 0), anchor, false);
        const Texture& atlas = font.AtlasTexture();
        const std::vector<uint8_t>& ap = atlas.Pixels();
        const int aw = atlas.Width(), ah = atlas.Height();
        for (const TextQuad& q : layout.quads) {
            // A quad without area has nothing to draw and would divide by zero below.
            if (q.rect.width <= 0 || q.rect.height <= 0) continue;
            int x0 = static_cast<int>(std::floor(q.rect.x)), x1 = static_cast<int>(std::ceil(q.rect.xMax()));
            int y0 = static_cast<int>(std::floor(q.rect.y)), y1 = static_cast<int>(std::ceil(q.rect.yMax()));
            for (int py = y0; py < y1; ++py)
                for (int px = x0; px < x1; ++px) {
                    // Maps the pixel's centre back into the glyph's part of the atlas, then takes
                    // the nearest texel. The clamps below keep a position on the outer edge inside
                    // the atlas.
                    float u = q.uv.x + (px + 0.5f - q.rect.x) / q.rect.width * q.uv.width;
                    float v = q.uv.y + (py + 0.5f - q.rect.y) / q.rect.height * q.uv.height;
                    int sx = std::clamp(static_cast<int>(u * aw), 0, aw - 1);
                    int sy = std::clamp(static_cast<int>(v * ah), 0, ah - 1);
                    // The atlas's alpha channel serves as the glyph's coverage; its colour
                    // channels are not used.
                    float alpha = ap[(static_cast<size_t>(sy) * aw + sx) * 4 + 3] / 255.0f;
                    Blend(px, py, c, alpha);
                }
        }
        return layout.width;
    }

    // Uses the same layout call as Text, so a label measured here takes that width when drawn.
    static float TextWidth(const std::string& text, int size, bool bold = false) {
        FontAtlas& font = FontAtlas::Get(size, bold);
        return LayoutText(font, text, Rect(0, 0, 0, 0), TextAnchor::UpperLeft, false).width;
    }

private:
    Texture& t_;
    std::vector<uint8_t>& px_;
};

// The format must take exactly one double; a result over 63 characters is cut.
std::string Format(const char* f, double v) {
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

// A tick step of 1, 2 or 5 times a power of ten giving at most `most` steps over `span`.
double NiceStep(double span, int most) {
    // An empty span has no logarithm to work with, so it gets a step of 1.
    if (span <= 0) return 1;
    double raw = span / most;
    // The power of ten at or below the raw step. A span of 37 with at most 8 steps gives a raw
    // step of 4.6 and a result of 5; a span of 120 gives 15 and a result of 20.
    double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw) return m * power;
    return 10 * power;
}

// "Red: 5 Rifleman" -> "Red", "5 Rifleman"
std::pair<std::string, std::string> SplitLabel(const std::string& label) {
    // Only the first ": " splits the label. Without one the whole label is the name and the detail
    // is empty.
    size_t colon = label.find(": ");
    if (colon == std::string::npos) return {label, ""};
    return {label.substr(0, colon), label.substr(colon + 2)};
}

// The longest label that fits `width` at `size`, cut with "..." when needed.
std::string Fit(const std::string& text, int size, float width, bool bold = false) {
    // Text that fits is returned uncut. If not even one character fits beside the dots, the dots
    // alone come back, even when they are wider than the space.
    if (Canvas::TextWidth(text, size, bold) <= width) return text;
    std::string cut = text;
    while (!cut.empty() && Canvas::TextWidth(cut + "...", size, bold) > width) cut.pop_back();
    return cut + "...";
}

// A group's colour made light enough to read as text on the dark panels.
Color TextColour(Color c) {
    // Each channel moves 35% of its way to 1, so 0 becomes 0.35 and 1 stays.
    const float mix = 0.35f;
    return {c.r + (1 - c.r) * mix, c.g + (1 - c.g) * mix, c.b + (1 - c.b) * mix, 1};
}
}  // namespace

OddsChart::OddsChart(const OddsResult& result, std::string title, int width, int height)
    : result_(result), title_(std::move(title)), width_(std::max(width, 400)), height_(std::max(height, 300)) {
    // The fixed margins hold the title, panel headings, axis labels and footer; the plots get the
    // rest. At 1000 pixels wide the split is at 420, the bars run from 80 to 390 and the curves
    // from 490 to 960. The minimum size above keeps both plot areas from shrinking to nothing.
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    const float top = 140, bottom = h - 120;
    const float split = std::round(w * 0.42f);
    bars_ = Rect(80, top, split - 80 - 30, bottom - top);
    curves_ = Rect(split + 70, top, w - split - 70 - 40, bottom - top);
}

Color OddsChart::UndecidedColour() { return {0.55f, 0.55f, 0.58f, 1}; }

// Returns the centre of a bar's slot and sets `width` to the bar's own width. The undecided bar
// takes a slot of its own after the groups, but only when there were such runs. With 310 pixels
// and three slots, each slot is 103 wide, a bar is about 57 and the first centre lies 52 in from
// the left.
float OddsChart::BarSlot(size_t index, float& width) const {
    const size_t slots = result_.groups.size() + (result_.undecided > 0 ? 1 : 0);
    const float slot = bars_.width / static_cast<float>(std::max<size_t>(slots, 1));
    width = std::min(slot * 0.55f, 110.0f);
    return bars_.x + slot * (static_cast<float>(index) + 0.5f);
}

// Pixel rows count downwards, so a rate of 1 is the top of the plot and 0 its bottom; rates
// outside that range are held at the edge.
float OddsChart::RateY(double rate) const {
    return bars_.yMax() - static_cast<float>(std::clamp(rate, 0.0, 1.0)) * bars_.height;
}

Rect OddsChart::Bar(size_t group) const {
    if (group >= result_.groups.size()) return {};
    float bw = 0;
    float cx = BarSlot(group, bw);
    // The top is rounded first and the height taken from it, so that the bar ends exactly on the
    // axis.
    float y = std::round(RateY(result_.groups[group].winRate));
    return Rect(std::round(cx - bw / 2), y, std::round(bw), bars_.yMax() - y);
}

Rect OddsChart::UndecidedBar() const {
    // Without completed runs there is no rate to divide out, so the rectangle is empty.
    if (result_.undecided <= 0 || result_.completed <= 0) return {};
    float bw = 0;
    float cx = BarSlot(result_.groups.size(), bw);
    float y = std::round(RateY(static_cast<double>(result_.undecided) / result_.completed));
    return Rect(std::round(cx - bw / 2), y, std::round(bw), bars_.yMax() - y);
}

// Paints back to front: panels, then grid and axes, then bars and curves, with the legend last so
// that it stays readable over the curves.
Texture OddsChart::Draw() const {
    Texture image(width_, height_, kBackground);
    Canvas c(image);
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);

    c.Text(Fit(title_, 30, w - 40, true), w / 2, 16, 30, kText, TextAnchor::UpperCenter, true);
    std::string footer = std::to_string(result_.runs) + " runs: " + std::to_string(result_.completed) + " fought, " +
                         std::to_string(result_.undecided) + " undecided (time up), " +
                         std::to_string(result_.noneStanding) + " with nobody left, " +
                         std::to_string(result_.failed) + " failed";
    c.Text(footer, w / 2, h - 16, 16, kDim, TextAnchor::LowerCenter);

    // ---- left: win rates ----
    const Rect b = bars_;
    // The panel extends past the plot by 60 pixels on the left, 80 above, 20 on the right and 86
    // below, where the headings and labels go.
    c.Fill(Rect(b.x - 60, b.y - 80, b.width + 80, b.height + 166), kPanel);
    c.Text("Win rate, with its 95% interval", b.x - 50, b.y - 72, 19, kText, TextAnchor::UpperLeft, true);
    for (int pct = 0; pct <= 100; pct += 20) {
        float y = RateY(pct / 100.0);
        c.Fill(b.x, y, b.xMax(), y + 1, kGrid);
        c.Fill(b.x - 6, y, b.x, y + 1, kAxis);
        c.Text(std::to_string(pct) + "%", b.x - 10, y, 14, kDim, TextAnchor::MiddleRight);
    }
    c.Fill(b.x - 1, b.y, b.x + 1, b.yMax() + 1, kAxis);
    c.Fill(b.x, b.yMax(), b.xMax(), b.yMax() + 2, kAxis);
    // Draws one bar with its whisker and texts, shared by the groups and the undecided runs.
    auto drawBar = [&](const Rect& bar, Color colour, double rate, WilsonInterval iv, const std::string& name,
                       const std::string& detail, const std::string& figures) {
        const float cx = bar.x + bar.width / 2;
        c.Fill(bar, colour);
        // The whisker: a line from the interval's low to its high, with caps.
        float lo = RateY(iv.low), hi = RateY(iv.high);
        c.Line(cx, lo, cx, hi, 2.5f, kWhisker);
        c.Line(cx - bar.width * 0.22f, lo, cx + bar.width * 0.22f, lo, 2.5f, kWhisker);
        c.Line(cx - bar.width * 0.22f, hi, cx + bar.width * 0.22f, hi, 2.5f, kWhisker);
        std::string value = Format("%.0f%%", rate * 100);
        // The figures stand above the whisker's upper end, not the bar's top, so the whisker never
        // runs through them.
        c.Text(value, cx, hi - 24, 18, kText, TextAnchor::LowerCenter, true);
        c.Text(Format("%.0f", iv.low * 100) + "-" + Format("%.0f%%", iv.high * 100), cx, hi - 6, 13, kDim,
               TextAnchor::LowerCenter);
        // The same slot width as in BarSlot, so a label cut to it stays clear of its neighbours. A
        // bar is being drawn, so there is at least one slot.
        float slotWidth = bars_.width / static_cast<float>(result_.groups.size() + (result_.undecided > 0 ? 1 : 0));
        c.Text(Fit(name, 16, slotWidth - 6, true), cx, b.yMax() + 10, 16, TextColour(colour), TextAnchor::UpperCenter,
               true);
        c.Text(Fit(detail, 14, slotWidth - 6), cx, b.yMax() + 32, 14, kText, TextAnchor::UpperCenter);
        c.Text(Fit(figures, 13, slotWidth - 6), cx, b.yMax() + 52, 13, kDim, TextAnchor::UpperCenter);
    };
    if (result_.completed == 0) {
        c.Text("no fight finished", b.x + b.width / 2, b.y + b.height / 2, 18, kDim, TextAnchor::MiddleCenter);
    } else {
        for (size_t g = 0; g < result_.groups.size(); ++g) {
            const OddsGroupFigures& f = result_.groups[g];
            auto [name, detail] = SplitLabel(f.label);
            std::string figures = std::to_string(f.wins) + " wins";
            // A negative mean time means there is none to show, and the text stops at the wins.
            if (f.meanTimeToWin >= 0) figures += Format(", in %.0f s", f.meanTimeToWin);
            drawBar(Bar(g), f.colour, f.winRate, f.interval, name, detail, figures);
        }
        if (result_.undecided > 0) {
            // The groups bring their rate and interval with them; for the undecided runs both are
            // worked out here from the counts.
            double rate = static_cast<double>(result_.undecided) / result_.completed;
            drawBar(UndecidedBar(), UndecidedColour(), rate, Wilson(result_.undecided, result_.completed), "Undecided",
                    "time up", std::to_string(result_.undecided) + (result_.undecided == 1 ? " run" : " runs"));
        }
    }

    // ---- right: mean survivors over time ----
    const Rect r = curves_;
    c.Fill(Rect(r.x - 60, r.y - 80, r.width + 80, r.height + 166), kPanel);
    c.Text("Mean survivors over time", r.x - 50, r.y - 72, 19, kText, TextAnchor::UpperLeft, true);
    size_t samples = 0;
    // Starting at 1 keeps the vertical scale above zero when the curves are empty or all zero.
    double top = 1;
    for (const OddsGroupFigures& f : result_.groups) {
        samples = std::max(samples, f.meanCurve.size());
        for (double v : f.meanCurve) top = std::max(top, v);
    }
    // n samples span n - 1 intervals: 11 samples 0.5 s apart cover 5 s. With fewer than two, 1
    // avoids a division by zero in X.
    const double span = samples > 1 ? (samples - 1) * result_.sampleSeconds : 1.0;
    // Steps below 1 make no sense for NPC counts and would repeat labels, which are printed
    // without decimals. The top is then raised to a full step: a highest value of 13 gives a step
    // of 5 and a top of 15.
    const double yStep = std::max(1.0, NiceStep(top, 6));
    top = std::ceil(top / yStep) * yStep;
    const double xStep = NiceStep(span, 8);
    auto X = [&](double t) { return r.x + static_cast<float>(t / span) * r.width; };
    auto Y = [&](double v) { return r.yMax() - static_cast<float>(v / top) * r.height; };
    // The small allowance keeps the topmost tick when the repeated additions overshoot by a
    // rounding error; the time axis does the same.
    for (double v = 0; v <= top + 1e-9; v += yStep) {
        float y = Y(v);
        c.Fill(r.x, y, r.xMax(), y + 1, kGrid);
        c.Fill(r.x - 6, y, r.x, y + 1, kAxis);
        c.Text(Format("%.0f", v), r.x - 10, y, 14, kDim, TextAnchor::MiddleRight);
    }
    for (double t = 0; t <= span + 1e-9; t += xStep) {
        float x = X(t);
        c.Fill(x, r.y, x + 1, r.yMax(), kGrid);
        c.Fill(x, r.yMax(), x + 1, r.yMax() + 6, kAxis);
        c.Text(Format("%.0f", t), x, r.yMax() + 10, 14, kDim, TextAnchor::UpperCenter);
    }
    c.Fill(r.x - 1, r.y, r.x + 1, r.yMax() + 1, kAxis);
    c.Fill(r.x, r.yMax(), r.xMax(), r.yMax() + 2, kAxis);
    c.Text("seconds into the fight", r.x + r.width / 2, r.yMax() + 34, 15, kDim, TextAnchor::UpperCenter);
    c.Text("NPCs standing", r.x - 50, r.y - 10, 13, kDim, TextAnchor::LowerLeft);
    if (samples == 0) {
        c.Text("no fight finished", r.x + r.width / 2, r.y + r.height / 2, 18, kDim, TextAnchor::MiddleCenter);
    }
    for (const OddsGroupFigures& f : result_.groups) {
        // A curve of one sample has no segment to draw, so it appears as a 6 pixel square.
        if (f.meanCurve.size() == 1) c.Fill(X(0) - 3, Y(f.meanCurve[0]) - 3, X(0) + 3, Y(f.meanCurve[0]) + 3, f.colour);
        for (size_t k = 1; k < f.meanCurve.size(); ++k)
            c.Line(X((k - 1) * result_.sampleSeconds), Y(f.meanCurve[k - 1]), X(k * result_.sampleSeconds),
                   Y(f.meanCurve[k]), 3.0f, f.colour);
    }
    // The legend, in the corner of the plot the curves cross least.
    if (!result_.groups.empty()) {
        float lw = 0;
        for (const OddsGroupFigures& f : result_.groups) lw = std::max(lw, Canvas::TextWidth(f.label, 15));
        // The 44 pixels hold the colour sample and the padding around the label. The box never
        // gets wider than the plot less its margins.
        lw = std::min(lw + 44, r.width - 20);
        // Each group takes a row of 26 pixels, with 7 of padding above and below: three groups
        // make 92.
        const float lh = 26.0f * static_cast<float>(result_.groups.size()) + 14;
        const Rect corners[] = {Rect(r.xMax() - lw - 10, r.y + 10, lw, lh), Rect(r.xMax() - lw - 10, r.yMax() - lh - 10, lw, lh),
                                Rect(r.x + 10, r.yMax() - lh - 10, lw, lh), Rect(r.x + 10, r.y + 10, lw, lh)};
        Rect legend = corners[0];
        // -1 stands for no corner counted yet. A later corner must have strictly fewer points, so
        // ties go to the earlier one and the top right is preferred.
        int fewest = -1;
        for (const Rect& corner : corners) {
            // Counts the sample points inside the corner, not the lines between them.
            int crossing = 0;
            for (const OddsGroupFigures& f : result_.groups)
                for (size_t k = 0; k < f.meanCurve.size(); ++k)
                    crossing += corner.Contains(X(k * result_.sampleSeconds), Y(f.meanCurve[k]));
            if (fewest < 0 || crossing < fewest) {
                fewest = crossing;
                legend = corner;
            }
        }
        c.Fill(legend, Color{0.08f, 0.09f, 0.11f, 0.85f});
        for (size_t g = 0; g < result_.groups.size(); ++g) {
            const OddsGroupFigures& f = result_.groups[g];
            // The middle of the group's row: 7 of padding plus half of 26 puts the first one 20
            // pixels below the legend's top.
            float y = legend.y + 7 + 26.0f * static_cast<float>(g) + 13;
            c.Line(legend.x + 10, y, legend.x + 30, y, 3.0f, f.colour);
            // Labels are cut only when the legend's width was capped above.
            c.Text(Fit(f.label, 15, lw - 44), legend.x + 38, y, 15, kText, TextAnchor::MiddleLeft);
        }
    }
    return image;
}

bool WriteOddsChart(const std::filesystem::path& file, const OddsResult& result, const std::string& title,
                    std::string& error) {
    // Uses the chart's default size. Whether the call succeeds, and any error text, comes from
    // WritePng.
    OddsChart chart(result, title);
    Texture image = chart.Draw();
    return ImageFile::WritePng(file, image, error);
}

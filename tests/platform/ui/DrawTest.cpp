/*
 * Checks what the UI draws by running a frame and reading back the quads that Overlay2D then
 * holds. Tests build widgets with the fixture's helpers, change their public fields between
 * frames, and compare the colour, rectangle, UVs, texture or order of the quads. Distinct colours
 * act as tags that tell one widget's quads from another's. Word wrap, glyph metrics and UTF-8
 * decoding are checked by calling the font code directly, with no frame. Font files are set for
 * the whole process, so the test that changes them puts the defaults back.
 */
#include <algorithm>
#include <cmath>

#include "UiFixture.h"
#include "platform/scene/ProcessState.h"
#include "platform/ui/Font.h"
#include "platform/ui/GroupOpacity.h"
#include "platform/ui/Gui.h"

namespace {
// Matches the colour exactly, so it finds a widget only while no tint or group opacity alters what
// it draws. The quads are copied out in draw order.
std::vector<OverlayQuad> QuadsWithColour(Color c) {
    std::vector<OverlayQuad> out;
    for (auto& q : Overlay2D::Quads())
        if (q.color == c) out.push_back(q);
    return out;
}

// Draws in the immediate-mode pass.
class Painter : public Component {
public:
    void OnGui(Gui& gui) override {
        gui.DrawTexture(Rect(10, 10, 30, 30), nullptr, Color::magenta());
        GuiStyle style;
        style.fontSize = 20;
        // Half-transparent white differs from the magenta texture and the red panel, so the test
        // can tell the text quads apart.
        style.color = Color(1, 1, 1, 0.5f);
        gui.Label(Rect(0, 0, 200, 40), "Head shot", style);
        // Kept in a member because the Gui is at hand only during this call.
        screen = {gui.ScreenWidth(), gui.ScreenHeight()};
    }
    Vector2 screen;
};
}  // namespace

TEST_F(UiTest, WidgetsDrawInHierarchyOrderWithGroupOpacityApplied) {
    Image* back = Panel("Back", Rect(0, 0, 100, 100), nullptr, Color::red());
    Panel("Front", Rect(50, 50, 100, 100), nullptr, Color::blue());
    // The group sits on Back's own object and Front is a sibling, not a child, so only the red
    // quad has its alpha halved from 1 to 0.5.
    back->Owner().AddComponent<GroupOpacity>()->alpha = 0.5f;
    Frame();
    const auto& q = Overlay2D::Quads();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].color, Color(1, 0, 0, 0.5f));
    EXPECT_EQ(q[1].color, Color::blue());
    EXPECT_EQ(q[1].rect, Rect(50, 50, 100, 100));
}

TEST_F(UiTest, FilledImagesDrawTheFilledPartOnly) {
    struct Case {
        const char* name;
        Image::FillMethod method;
        int origin;
        Rect rect, uv;
    };
    // The gauge is 200 x 40 at (100, 100) and a quarter full. Horizontally that leaves 50 pixels,
    // which from the right start at 100 + 200 - 50 = 250 with u from 0.75. Vertically it leaves 10
    // pixels, which from the bottom start at 100 + 40 - 10 = 130 with v from 0.75. The UVs are cut
    // along with the rectangle, so the picture is cropped and not squeezed.
    const Case cases[] = {
        {"from the left", Image::FillMethod::Horizontal, 0, Rect(100, 100, 50, 40), Rect(0, 0, 0.25f, 1)},
        {"from the right", Image::FillMethod::Horizontal, 1, Rect(250, 100, 50, 40), Rect(0.75f, 0, 0.25f, 1)},
        {"from the bottom", Image::FillMethod::Vertical, 0, Rect(100, 130, 200, 10), Rect(0, 0.75f, 1, 0.25f)},
        {"from the top", Image::FillMethod::Vertical, 1, Rect(100, 100, 200, 10), Rect(0, 0, 1, 0.25f)},
    };
    Image* img = Panel("Gauge", Rect(100, 100, 200, 40), nullptr, Color::green());
    img->type = Image::Type::Filled;
    img->SetFillAmount(0.25f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        Frame();
        ASSERT_EQ(Overlay2D::Quads().size(), 1u);
        EXPECT_EQ(Overlay2D::Quads()[0].rect, c.rect);
        EXPECT_EQ(Overlay2D::Quads()[0].uv, c.uv);
    }
    img->SetFillAmount(0);
    Frame();
    EXPECT_TRUE(Overlay2D::Quads().empty()) << "an empty gauge draws nothing";
    // A fraction such as 7/30 is kept as it is and not rounded to a coarse step, while 3 is above
    // the range and is clamped to 1.
    img->SetFillAmount(7.0f / 30.0f);
    EXPECT_NEAR(img->FillAmount(), 0.2333f, 1e-4f);
    img->SetFillAmount(3);
    EXPECT_FLOAT_EQ(img->FillAmount(), 1);
}

// The wedge is cut in the texture's alpha, not in the quad's shape, so the test samples pixels. A
// quarter is 90 degrees clockwise from twelve o'clock, the upper right. Three quarters add the
// lower right and lower left, leaving only the upper left empty.
TEST_F(UiTest, RadialFillsCutAClockwiseWedgeFromTheTop) {
    Image* img = Panel("Dial", Rect(0, 0, 64, 64), nullptr, Color::white());
    img->type = Image::Type::Filled;
    img->fillMethod = Image::FillMethod::Radial360;
    img->SetFillAmount(0.25f);
    Frame();
    ASSERT_EQ(Overlay2D::Quads().size(), 1u);
    Texture* t = Overlay2D::Quads()[0].texture;
    ASSERT_NE(t, nullptr);
    // Points at one and three quarters of each side lie mid-quadrant, well away from the wedge's
    // edges, so soft edges or the texture's size don't matter. Row 0 is the top.
    int w = t->Width(), h = t->Height();
    EXPECT_GT(t->GetPixel(w * 3 / 4, h / 4).a, 0.5f) << "upper right quarter filled";
    EXPECT_LT(t->GetPixel(w / 4, h / 4).a, 0.5f) << "upper left empty";
    EXPECT_LT(t->GetPixel(w * 3 / 4, h * 3 / 4).a, 0.5f) << "lower right empty";
    img->SetFillAmount(0.75f);
    Frame();
    // Taken from this frame's quad again, since a new fill amount may be drawn with another
    // texture than before.
    t = Overlay2D::Quads()[0].texture;
    EXPECT_GT(t->GetPixel(w / 4, h * 3 / 4).a, 0.5f) << "lower left filled at three quarters";
    EXPECT_LT(t->GetPixel(w / 4, h / 4).a, 0.5f);
}

TEST_F(UiTest, PreserveAspectFitsTheSpriteInsideItsRectangle) {
    // The image is given the address of these locals, so they have to outlive each frame that
    // draws it.
    Texture tex(40, 20, Color::white());
    Sprite sprite(&tex, Rect(0, 0, 40, 20));
    Image* img = Panel("Icon", Rect(0, 0, 100, 100));
    img->sprite = &sprite;
    img->preserveAspect = true;
    Frame();
    ASSERT_EQ(Overlay2D::Quads().size(), 1u);
    // The sprite is 2:1. Width limits the scale to 100 / 40 = 2.5, which gives 100 x 50, and the
    // 50 pixels left over are split into 25 above and 25 below.
    EXPECT_EQ(Overlay2D::Quads()[0].rect, Rect(0, 25, 100, 50));
    EXPECT_EQ(Overlay2D::Quads()[0].texture, &tex);
}

TEST_F(UiTest, LabelsLayOutInTheirRectangleByAlignment) {
    auto* label = Widget("Label", Rect(100, 100, 400, 100))->AddComponent<Label>();
    label->text = "Pick Pistol";
    label->fontSize = 20;
    label->color = Color::yellow();
    struct Case {
        TextAnchor anchor;
        int col, row;  // 0 start, 1 middle, 2 end
    };
    const Case cases[] = {{TextAnchor::UpperLeft, 0, 0}, {TextAnchor::MiddleCenter, 1, 1}, {TextAnchor::LowerRight, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        label->alignment = c.anchor;
        Frame();
        auto quads = QuadsWithColour(Color::yellow());
        // The text has 11 characters, and the space makes no quad.
        ASSERT_EQ(quads.size(), 10u) << "one quad per visible character";
        // The bounds start inside out, so the first quad sets all four sides.
        float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
        for (auto& q : quads) {
            x0 = std::min(x0, q.rect.x);
            x1 = std::max(x1, q.rect.xMax());
            y0 = std::min(y0, q.rect.y);
            y1 = std::max(y1, q.rect.yMax());
        }
        // Gaps between the text's bounds and the label's rectangle, which spans x 100 to 500 and y
        // 100 to 200. The vertical limits below are looser because glyph quads need not fill the
        // height of their line.
        float left = x0 - 100, right = 500 - x1, top = y0 - 100, bottom = 200 - y1;
        if (c.col == 0) {
            EXPECT_LT(left, 3);
        }
        if (c.col == 1) {
            EXPECT_NEAR(left, right, 3);
        }
        if (c.col == 2) {
            EXPECT_LT(right, 3);
        }
        if (c.row == 0) {
            EXPECT_LT(top, 8);
        }
        if (c.row == 1) {
            EXPECT_NEAR(top, bottom, 6);
        }
        if (c.row == 2) {
            EXPECT_LT(bottom, 8);
        }
    }
}

TEST_F(UiTest, WordWrapBreaksAtSpacesAndBestFitShrinks) {
    FontAtlas& font = FontAtlas::Get(20);
    // Measured on one line first, so that the narrow width below is 60% of the real text width
    // whatever the font's metrics are.
    TextLayout one = LayoutText(font, "Coffee break in 3", Rect(0, 0, 1000, 100), TextAnchor::UpperLeft, true);
    EXPECT_EQ(one.lines, 1);
    TextLayout wrapped = LayoutText(font, "Coffee break in 3", Rect(0, 0, one.width * 0.6f, 100), TextAnchor::UpperLeft, true);
    EXPECT_EQ(wrapped.lines, 2);
    EXPECT_LE(wrapped.width, one.width * 0.6f);
    // With wrapping off the width of 10 is ignored; only a newline starts a new line, as the next
    // check shows.
    TextLayout unwrapped = LayoutText(font, "Coffee break in 3", Rect(0, 0, 10, 100), TextAnchor::UpperLeft, false);
    EXPECT_EQ(unwrapped.lines, 1);
    EXPECT_EQ(LayoutText(font, "a\nb\nc", Rect(0, 0, 100, 100), TextAnchor::UpperLeft, false).lines, 3);

    auto* label = Widget("Label", Rect(0, 0, 60, 20))->AddComponent<Label>();
    label->text = "A rather long caption";
    label->fontSize = 40;
    // Wrapping is off so that the caption can fit only by shrinking from 40 towards the minimum of
    // 6.
    label->wordWrap = false;
    label->bestFit = true;
    label->minSize = 6;
    Rect r = label->ScreenRect();
    int size = label->DrawnPixelSize(r, 1);
    EXPECT_LT(size, 40);
    EXPECT_GE(size, 6);
    // Lays the text out again at the chosen size to show that it fits the 60 pixel width, with
    // half a pixel of slack for rounding.
    EXPECT_LE(LayoutText(FontAtlas::Get(size), label->text, r, label->alignment, false).width, 60.5f);
}

TEST_F(UiTest, TheTrueTypeAtlasHoldsGlyphCoverage) {
    FontAtlas& font = FontAtlas::Get(24);
    ASSERT_FALSE(font.IsFallback()) << "DejaVu Sans is expected on this machine";
    const GlyphInfo& m = font.Glyph('M');
    EXPECT_GT(m.advance, 10);
    EXPECT_GT(m.x1 - m.x0, 5);
    EXPECT_LT(m.y0, 0) << "capitals stand above the baseline";
    // Some pixel inside the glyph's atlas box is covered.
    Texture& t = font.AtlasTexture();
    float best = 0;
    // The glyph's UVs are fractions of the atlas, so they are scaled by its size to get pixels.
    // The highest alpha is taken because the strokes of an M leave much of its box empty.
    for (int y = static_cast<int>(m.uv.y * t.Height()); y < (m.uv.y + m.uv.height) * t.Height(); ++y)
        for (int x = static_cast<int>(m.uv.x * t.Width()); x < (m.uv.x + m.uv.width) * t.Width(); ++x)
            best = std::max(best, t.GetPixel(x, y).a);
    EXPECT_GT(best, 0.9f);
    EXPECT_EQ(font.Glyph(0x4E2D).advance, font.Glyph('?').advance) << "characters outside Latin-1 draw as '?'";
    // C3 A9 is one two-byte character: (3 << 6) | 0x29 = 0xE9. The last C3 announces a second byte
    // that never comes and decodes to '?'.
    EXPECT_EQ(DecodeUtf8("\xC3\xA9t\xC3"), (std::vector<uint32_t>{0xE9, 't', '?'}));
}

TEST_F(UiTest, AMissingFontFileFallsBackToTheBuiltInFontWithAWarning) {
    FontAtlas::SetFontFiles("/nonexistent/Font.ttf", "/nonexistent/Font-Bold.ttf");
    auto* label = Widget("Label", Rect(0, 0, 300, 50))->AddComponent<Label>();
    label->text = "Still readable";
    label->color = Color::cyan();
    Frame();
    EXPECT_TRUE(log.Contains("/nonexistent/Font.ttf", LogLevel::Warning));
    EXPECT_TRUE(log.Contains("built-in", LogLevel::Warning));
    // 5 letters and 8 letters; the space draws nothing.
    EXPECT_EQ(QuadsWithColour(Color::cyan()).size(), 13u) << "the text is drawn all the same";
    FontAtlas& f = FontAtlas::Get(14);
    EXPECT_TRUE(f.IsFallback());
    EXPECT_GT(f.Advance('W'), 0);
    // Another frame, after a request for one more size, gives the loader further chances to repeat
    // the warning.
    Frame();
    int warnings = 0;
    for (auto& l : log.Lines())
        if (l.text.find("/nonexistent/Font.ttf") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1) << "said once";
    ResetProcessState();  // the default font files again
    EXPECT_FALSE(FontAtlas::Get(14).IsFallback());
}

TEST_F(UiTest, TheImmediateModePassDrawsAfterTheWidgets) {
    Panel("Widget", Rect(0, 0, 800, 600), nullptr, Color::red());
    auto* painter = engine->CreateObject("Painter")->AddComponent<Painter>();
    Frame();  // the painter starts
    Frame();
    const auto& q = Overlay2D::Quads();
    // One panel quad, one texture quad and at least one glyph. The glyph count is left open, and
    // the last quad stands for the label.
    ASSERT_GE(q.size(), 3u);
    EXPECT_EQ(q[0].color, Color::red());
    EXPECT_EQ(q[1].color, Color::magenta());
    EXPECT_EQ(q[1].rect, Rect(10, 10, 30, 30));
    EXPECT_EQ(q.back().color, Color(1, 1, 1, 0.5f));
    EXPECT_EQ(painter->screen, Vector2(800, 600));
    painter->SetEnabled(false);
    Frame();
    EXPECT_EQ(Overlay2D::Quads().size(), 1u) << "disabled components are not asked to draw";
}

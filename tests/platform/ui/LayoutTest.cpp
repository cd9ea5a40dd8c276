/*
 * Checks how widget rectangles and the canvas scale are worked out. Tests set anchors, offsets,
 * sizes or the screen and read the result with no frame in between, so layout has to follow the
 * current values on demand. Anchors and positions count up from the parent's bottom left, while
 * screen rectangles count down from the window's top left. The canvas scale then turns canvas
 * units into pixels, for drawing and for pointer hits alike.
 */
#include <cmath>

#include "UiFixture.h"

namespace {
::testing::AssertionResult SameRect(const Rect& a, const Rect& e) {
    // Allows 0.001 of a pixel on each value for float rounding. The actual rectangle comes first
    // and the expected one second, or the failure text swaps them.
    if (std::fabs(a.x - e.x) < 1e-3f && std::fabs(a.y - e.y) < 1e-3f && std::fabs(a.width - e.width) < 1e-3f &&
        std::fabs(a.height - e.height) < 1e-3f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << a.x << ", " << a.y << ", " << a.width << ", " << a.height
                                         << "), expected (" << e.x << ", " << e.y << ", " << e.width << ", "
                                         << e.height << ")";
}
}  // namespace

TEST_F(UiTest, RectsLayOutFromAnchorsPivotAndOffsets) {
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, position, size;
        Rect screen;  // expected, pixels, top-left origin, on 800 x 600
    };
    // Each side is the anchor span times the parent's side plus the size: with margins, 800 - 20 =
    // 780 and 600 - 40 = 560, centred to leave 10 and 20. For the bottom-left corner, y flips to
    // 600 - 20 - 50 = 530.
    const Case cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, Rect(350, 275, 100, 50)},
        {"stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, Rect(0, 0, 800, 600)},
        {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, Rect(10, 20, 780, 560)},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, Rect(10, 530, 100, 50)},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, Rect(690, 10, 100, 50)},
        {"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 60}, Rect(0, 0, 800, 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* r = engine->CreateObject(c.name, canvasObject)->AddComponent<UiRect>();
        r->anchorMin = c.anchorMin;
        r->anchorMax = c.anchorMax;
        r->pivot = c.pivot;
        r->anchoredPosition = c.position;
        r->sizeDelta = c.size;
        EXPECT_TRUE(SameRect(r->ScreenRect(), c.screen));
    }
}

TEST_F(UiTest, ChildrenLayOutInTheirParentAndPlainObjectsPassItOn) {
    SceneObject* panel = Widget("Panel", Rect(100, 100, 400, 200));
    SceneObject* plain = engine->CreateObject("Group", panel);  // no rectangle of its own
    auto* child = engine->CreateObject("Child", plain)->AddComponent<UiRect>();
    child->Stretch();
    // Stretched over 400 x 200 and made 100 smaller each way, it is 300 x 100, inset by 50 from
    // the panel's corner at (100, 100).
    child->sizeDelta = {-100, -100};
    EXPECT_TRUE(SameRect(child->ScreenRect(), Rect(150, 150, 300, 100)));
    panel->GetComponent<UiRect>()->anchoredPosition.x += 50;
    EXPECT_TRUE(SameRect(child->ScreenRect(), Rect(200, 150, 300, 100))) << "layout follows the parent at once";
}

TEST_F(UiTest, WidthAndHeightCanBeReadAndSetWhateverTheAnchors) {
    SceneObject* bar = Widget("HealthBar", Rect(0, 0, 300, 20));
    auto* fixed = Widget("Bar", Rect(0, 0, 300, 20), bar)->GetComponent<UiRect>();
    auto* stretched = engine->CreateObject("Stretched", bar)->AddComponent<UiRect>();
    stretched->Stretch();
    EXPECT_FLOAT_EQ(fixed->Width(), 300);
    EXPECT_FLOAT_EQ(stretched->Width(), 300);
    // The same call has to store different sizes: with fixed anchors the size is the width itself,
    // while the stretched bar needs 90 - 300 = -210 on top of its parent's 300.
    fixed->SetWidth(90);
    stretched->SetWidth(90);
    EXPECT_FLOAT_EQ(fixed->Width(), 90);
    EXPECT_FLOAT_EQ(stretched->Width(), 90);
    EXPECT_FLOAT_EQ(fixed->Height(), 20) << "height unchanged";
    stretched->SetHeight(5);
    EXPECT_FLOAT_EQ(stretched->Height(), 5);
    EXPECT_FLOAT_EQ(fixed->ScreenRect().x, 0) << "a left pivot keeps the left edge";
}

TEST_F(UiTest, CanvasScaleFitsLayoutsToScreenSizeAndDensity) {
    struct Case {
        const char* name;
        Canvas::ScaleMode mode;
        int w, h;
        float dpi, match, expected;
    };
    // The reference is 800 x 600. On 1600 x 600 the width ratio is 2 and the height ratio 1; match
    // 0 takes the width, 1 the height, and 0.5 blends them as powers, giving the square root of 2
    // and not 1.5. Physical size uses 288 / 96 = 3.
    const Case cases[] = {
        {"constant pixels", Canvas::ScaleMode::ConstantPixelSize, 1600, 1200, 96, 0, 1},
        {"twice the reference", Canvas::ScaleMode::ScaleWithScreenSize, 1600, 1200, 96, 0, 2},
        {"wide screen by width", Canvas::ScaleMode::ScaleWithScreenSize, 1600, 600, 96, 0, 2},
        {"wide screen by height", Canvas::ScaleMode::ScaleWithScreenSize, 1600, 600, 96, 1, 1},
        {"wide screen halfway", Canvas::ScaleMode::ScaleWithScreenSize, 1600, 600, 96, 0.5f, std::sqrt(2.0f)},
        {"phone density", Canvas::ScaleMode::ConstantPhysicalSize, 800, 600, 288, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen::Set(c.w, c.h, c.dpi);
        canvas->scaleMode = c.mode;
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->ScaleFactor(), c.expected, 1e-4f);
        Rect cr = canvas->CanvasRect();
        // The canvas rectangle is in canvas units, so times the scale it gives back the screen
        // width: at scale 2 it is 800 wide on a 1600 pixel screen.
        EXPECT_NEAR(cr.width * c.expected, c.w, 1e-2f);
    }
    // Both ratios are 2 on this screen, so the match value left by the last case makes no
    // difference.
    Screen::Set(1600, 1200);
    canvas->scaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
    int clicks = 0;
    AddButton("B", Rect(100, 100, 100, 50), &clicks);  // canvas units
    Rect r = canvasObject->FindChild("B")->GetComponent<UiRect>()->ScreenRect();
    EXPECT_TRUE(SameRect(r, Rect(200, 200, 200, 100)));
    // Inside the scaled rectangle, which ends at (400, 300), but outside the unscaled one, which
    // ends at (200, 150).
    Click({390, 290});
    EXPECT_EQ(clicks, 1) << "pointers hit the scaled rectangle";
}

// Pictures drawn by the OpenGL renderer in a real window and read back.
#include <gtest/gtest.h>

#include <functional>

#include "RenderFixture.h"
#include "platform/render/LightningBolt.h"
#include "platform/render/LineStrip.h"
#include "platform/render/Outline.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/Overlay2D.h"
#include "platform/render/PostEffects.h"

namespace {

// Draws through the fixture's renderer and judges the result by single pixels. Tolerances are
// loose where lighting or blending is involved and tight where a flat colour is expected.
class GlPictures : public GlFixture {
protected:
    // Integer halves, so a 64 x 64 picture is sampled at (32, 32).
    Color Centre(const Texture& t) { return t.GetPixel(t.Width() / 2, t.Height() / 2); }
};

TEST_F(GlPictures, EveryShaderCompilesAsDesktopGlslAndAsGlslEs) {
    // An empty string means that nothing failed; otherwise the test output shows the reported
    // text.
    EXPECT_EQ(renderer->CheckShaders(), "");
}

TEST_F(GlPictures, ABrokenShaderIsReportedByNameAndStage) {
    // The sources carry no version line, so the same text can be compiled for both desktop GLSL
    // and GLSL ES.
    const std::string vs = "layout(location = 0) in vec3 aPos;\nvoid main() { gl_Position = vec4(aPos, 1.0); }\n";
    const std::string fs = "out vec4 o;\nvoid main() { o = vec4(1.0); }\n";
    // Establishes that this vertex shader is good, so the failures below can come only from the
    // fragment shaders.
    EXPECT_EQ(renderer->CompileShader("plain", vs, fs), "");
    std::string broken = renderer->CompileShader("wobbly glass", vs, "out vec4 o;\nvoid main() { o = undefinedThing; }\n");
    EXPECT_NE(broken.find("shader \"wobbly glass\" (fragment) failed to compile"), std::string::npos) << broken;
    // Desktop-only syntax fails the phone target: ES has no implicit int-to-float conversion.
    std::string desktopOnly = renderer->CompileShader("lax", vs, "out vec4 o;\nvoid main() { float f = 1; o = vec4(f); }\n");
    EXPECT_NE(desktopOnly.find("\"lax\""), std::string::npos) << desktopOnly;
}

TEST_F(GlPictures, LitRedBoxInFrontOfTheCameraIsRedAtTheCentre) {
    Camera* cam = AddCamera({0, 0, -4});
    AddSun({30, 20, 0});
    AddBox({0, 0, 0}, MakeMaterial("lit", Color::red()));
    // No frame is run: the fixture helper renders this one camera and hands back the pixels.
    Texture img = RenderToImage(*cam);
    Color c = Centre(img);
    EXPECT_GT(c.r, 0.5f);
    EXPECT_LT(c.g, 0.1f);
    EXPECT_LT(c.b, 0.1f);
    // Corners show the black background.
    EXPECT_TRUE(Near(img.GetPixel(1, 1), Color::black(), 0.02f));
}

TEST_F(GlPictures, OneSidedSurfacesShowOnlyTheirFront) {
    // The quad faces -z, towards a camera looking along +z; turned around it is culled.
    Camera* cam = AddCamera({0, 0, -3});
    // Unlit, so the surface is pure white when visible and the test does not depend on a light.
    MeshRenderer* quad = AddBox({0, 0, 0}, MakeMaterial("unlit", Color::white()), {2, 2, 2}, "quad");
    EXPECT_TRUE(Near(Centre(RenderToImage(*cam)), Color::white(), 0.02f));
    quad->Owner().GetTransform().SetEulerAngles({0, 180, 0});
    EXPECT_TRUE(Near(Centre(RenderToImage(*cam)), Color::black(), 0.02f));
    // A plane faces up: seen from above, not from below.
    MeshRenderer* plane = AddBox({0, -1, 0}, MakeMaterial("unlit", Color::green()), {1, 1, 1}, "plane");
    // From above the quad is seen edge-on, so it does not hide the plane below it.
    cam->GetTransform().SetPositionAndRotation({0, 3, 0}, Quaternion::Euler(90, 0, 0));
    EXPECT_TRUE(Near(Centre(RenderToImage(*cam)), Color::green(), 0.02f));
    cam->GetTransform().SetPositionAndRotation({0, -4, 0}, Quaternion::Euler(-90, 0, 0));
    EXPECT_TRUE(Near(Centre(RenderToImage(*cam)), Color::black(), 0.02f));
    (void)plane;
}

TEST_F(GlPictures, EachShaderGivesItsLookOverAGreyBackground) {
    Camera* cam = AddCamera({0, 0, -4});
    cam->backgroundColor = {0.5f, 0.5f, 0.5f, 1};
    AddSun({0, 0, 0});  // shining along +z, straight at the box's front face
    // The box is 2 wide and its front face is at z -1, facing the light squarely, so the centre
    // pixel gets full light and lies well away from any edge.
    MeshRenderer* box = AddBox({0, 0, 0}, MakeMaterial("lit", Color::white()), {2, 2, 2});
    struct Case {
        const char* shader;
        Color color;
        std::function<bool(Color)> looksRight;
    };
    // The blended rows follow from the 0.5 grey behind them. Additive adds its colour, giving 0.5
    // + 0.2 = 0.7, 0.6 and 0.5. Transparent black at alpha 0.5 halves the grey to 0.25, so a range
    // around that value is accepted.
    const Case cases[] = {
        {"lit", Color::red(), [](Color c) { return c.r > 0.8f && c.g < 0.05f && c.b < 0.05f; }},
        {"unlit", {0.2f, 0.4f, 0.6f, 1}, [](Color c) { return bool(Near(c, {0.2f, 0.4f, 0.6f, 1}, 0.02f)); }},
        {"additive", {0.2f, 0.1f, 0.0f, 1}, [](Color c) { return bool(Near(c, {0.7f, 0.6f, 0.5f, 1}, 0.02f)); }},
        {"transparent", {0, 0, 0, 0.5f}, [](Color c) { return c.r > 0.2f && c.r < 0.3f && c.r == c.b; }},
        {"freeze", Color::red(), [](Color c) { return c.b > 0.3f && c.g > 0.2f && c.r > c.g; }},
        {"dissolve", Color::green(), [](Color c) { return c.g > 0.8f && c.r < 0.05f; }},
    };
    for (const Case& c : cases) {
        // Swaps the material on the same box, so between cases nothing but the shader and its
        // colour changes.
        box->SetSharedMaterial(MakeMaterial(c.shader, c.color));
        Color got = Centre(RenderToImage(*cam));
        // Near is called here just for its message, which puts the colours into the failure
        // output; its verdict is ignored.
        EXPECT_TRUE(c.looksRight(got)) << c.shader << ": " << Near(got, c.color, 0).message();
    }
}

// Places a line, a burst and a bolt in one picture and probes a spot on each and a spot beside it.
// The probes avoid the places where the effects cross, so each reads one effect.
TEST_F(GlPictures, LinesParticlesAndBoltsShowWhereTheyAre) {
    Camera* cam = AddCamera({0, 0, -5});
    auto* line = engine->CreateObject("Line")->AddComponent<LineStrip>();
    line->points = {{-3, 1, 0}, {3, 1, 0}};  // across the upper half
    // Centred on y 1, the ribbon covers y from 0.85 to 1.15, which leaves the probe at y 1.6
    // clearly outside.
    line->width = 0.3f;
    line->color = Color::green();
    auto* fx = engine->CreateObject("Burst")->AddComponent<ParticleEffect>();
    fx->Owner().GetTransform().SetPosition({0, -1, 0});
    fx->playOnAwake = false;
    // Without speed the particles stay at the emitter. At size 1 they reach about half a unit from
    // y -1, so y -2 stays dark.
    fx->startSpeed = 0;
    fx->startSize = fx->endSize = 1;
    fx->burst = 20;
    fx->startColor = fx->endColor = Color::red();
    fx->Play();
    SceneObject* a = engine->CreateObject("A");
    a->GetTransform().SetPosition({-1.5f, -3, 0});
    SceneObject* b = engine->CreateObject("B");
    b->GetTransform().SetPosition({-1.5f, 3, 0});
    auto* bolt = engine->CreateObject("Bolt")->AddComponent<LightningBolt>();
    bolt->startObject = a;
    bolt->endObject = b;
    // With no jaggedness the bolt is the straight line x = -1.5, so the probes know where its core
    // is.
    bolt->jaggedness = 0;
    // The test renders the camera directly and runs no engine frame, so the bolt's points have to
    // be built by hand.
    bolt->Rejag();
    RenderTarget target(128, 128);
    cam->targetTexture = &target;
    cam->Render();
    Texture img;
    ASSERT_TRUE(target.ReadPixels(img));
    // Looks up the pixel that shows a world point. Screen y is turned into a texture row: in this
    // picture of 128 rows, y 96 becomes row 31.
    auto at = [&](Vector3 w) {
        Vector3 s = cam->WorldToScreenPoint(w);
        return img.GetPixel(static_cast<int>(s.x), img.Height() - 1 - static_cast<int>(s.y));
    };
    EXPECT_GT(at({1, 1, 0}).g, 0.5f);
    EXPECT_LT(at({1, 1.6f, 0}).g, 0.05f);  // the ribbon is only as wide as asked
    EXPECT_GT(at({0, -1, 0}).r, 0.5f);     // the billboards' soft centre
    EXPECT_LT(at({0, -2, 0}).r, 0.05f);
    Color core = at({-1.5f, 0, 0});
    EXPECT_GT(core.b, 0.7f);  // a bright blue-white core
    EXPECT_GT(core.r, 0.4f);
    // A step of 0.2 to the right leaves the core but stays within the glow, so blue must be
    // present yet weaker.
    Color glow = at({-1.5f + 0.2f, 0, 0});
    EXPECT_GT(glow.b, 0.05f);  // faint glow beside it
    EXPECT_LT(glow.b, core.b);
    // The target dies with this test body, before the camera does, so the camera must not keep
    // pointing at it.
    cam->targetTexture = nullptr;
}

TEST_F(GlPictures, ScreenPixelsMatchWorldToScreenPoint) {
    // A small white box off to the upper right lands where the camera maths says.
    Camera* cam = AddCamera({0, 0, -6});
    AddBox({1.5f, 1.0f, 0}, MakeMaterial("unlit", Color::white()), {0.3f, 0.3f, 0.3f});
    RenderTarget target(128, 96);
    cam->targetTexture = &target;
    // Computed after the target is set, because the camera's pixel size follows its target.
    // Earlier, the point would have been measured against another size.
    Vector3 s = cam->WorldToScreenPoint({1.5f, 1.0f, 0});
    cam->Render();
    Texture img;
    ASSERT_TRUE(target.ReadPixels(img));
    // Screen y grows upwards; texture rows grow downwards.
    int x = static_cast<int>(s.x), row = img.Height() - 1 - static_cast<int>(s.y);
    EXPECT_TRUE(Near(img.GetPixel(x, row), Color::white(), 0.02f));
    // With the box off centre in both directions, a picture flipped along either axis would put
    // white on one of these two mirrored spots.
    EXPECT_TRUE(Near(img.GetPixel(img.Width() - 1 - x, row), Color::black(), 0.02f));  // mirrored spot is empty
    EXPECT_TRUE(Near(img.GetPixel(x, img.Height() - 1 - row), Color::black(), 0.02f));
}

TEST_F(GlPictures, DissolveAtOneHidesTheObjectAndAtZeroShowsItWhole) {
    Camera* cam = AddCamera({0, 0, -3});
    cam->backgroundColor = Color::blue();
    MeshRenderer* box = AddBox({0, 0, 0}, MakeMaterial("dissolve", Color::green()), {2, 2, 2});
    struct Case {
        float dissolve;
        int minGreen, maxGreen;  // of the 32 x 32 pixels in the middle
    };
    // The box fills the middle 32 x 32 pixels, so whole means all 1024 and gone means none. The
    // middle case takes a wide range, because the exact share depends on the dissolve pattern.
    for (Case c : {Case{0.0f, 1024, 1024}, Case{0.5f, 100, 1000}, Case{1.0f, 0, 0}}) {
        SCOPED_TRACE(c.dissolve);
        // Set through the renderer's own material; the same box is drawn again for each value.
        box->Material()->SetFloat("_Dissolve", c.dissolve);
        Texture img = RenderToImage(*cam);
        int green = 0;
        for (int y = 16; y < 48; ++y)
            for (int x = 16; x < 48; ++x) green += img.GetPixel(x, y).b < 0.5f;
        EXPECT_GE(green, c.minGreen);
        EXPECT_LE(green, c.maxGreen);
    }
}

TEST_F(GlPictures, BodyDissolveCutoffWorksTheSameWay) {
    Camera* cam = AddCamera({0, 0, -3});
    cam->backgroundColor = Color::blue();
    MeshRenderer* box = AddBox({0, 0, 0}, MakeMaterial("body_dissolve", Color::green()), {2, 2, 2});
    // This shader reads its cut-off from another property name, but 1 still means gone and 0
    // whole.
    box->Material()->SetFloat("_cutoff", 1.0f);
    EXPECT_TRUE(Near(Centre(RenderToImage(*cam)), Color::blue(), 0.02f));
    box->Material()->SetFloat("_cutoff", 0.0f);
    EXPECT_LT(Centre(RenderToImage(*cam)).b, 0.2f);
}

TEST_F(GlPictures, OffscreenTargetIsTransparentBlackWhereNothingIsDrawn) {
    Camera* cam = AddCamera({0, 0, -5});
    // The background needs alpha 0 as well as black, or the empty parts would come back opaque.
    cam->backgroundColor = Color::clear();
    AddSun();
    AddBox({0, 0, 0}, MakeMaterial("lit", Color::white()));
    Texture img = RenderToImage(*cam, 256, 256);
    ASSERT_EQ(img.Width(), 256);
    ASSERT_EQ(img.Height(), 256);
    // Probes the four corners and one point on the left side. The spelled-out first pair fixes the
    // element type for the braces that follow.
    for (auto [x, y] : {std::pair{0, 0}, {255, 0}, {0, 255}, {255, 255}, {10, 128}})
        EXPECT_EQ(img.GetPixel(x, y), Color::clear()) << x << "," << y;
    Color c = Centre(img);
    // Drawn surfaces must write full alpha, so that the picture can be laid over something else
    // with its background left out.
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    EXPECT_GT(c.r, 0.3f);
}

TEST_F(GlPictures, FullDesaturationMakesThePictureGrey) {
    Camera* cam = AddCamera({0, 0, -4});
    cam->backgroundColor = {0.1f, 0.5f, 0.9f, 1};
    AddSun();
    AddBox({0, 0, 0}, MakeMaterial("lit", Color::red()), {2, 2, 2});
    auto* post = cam->Owner().AddComponent<PostEffects>();
    post->saturation = -100;
    Texture img = RenderToImage(*cam);
    // One sample on the red box and one on the background, since grading applies to the whole
    // picture and not just to objects.
    for (Color c : {Centre(img), img.GetPixel(2, 2)}) {
        EXPECT_NEAR(c.r, c.g, 0.02f);
        EXPECT_NEAR(c.g, c.b, 0.02f);
    }
    // The sky's grey is its brightness.
    EXPECT_NEAR(img.GetPixel(2, 2).r, Color(0.1f, 0.5f, 0.9f).Grayscale(), 0.03f);
    // Brightness -100 gives black; switching grading off brings the colour back.
    post->brightness = -100;
    EXPECT_TRUE(Near(Centre(RenderToImage(*cam)), Color::black(), 0.02f));
    post->colorGrading = false;
    EXPECT_GT(Centre(RenderToImage(*cam)).r, 0.3f);
    EXPECT_LT(Centre(RenderToImage(*cam)).g, 0.1f);
}

TEST_F(GlPictures, BloomSpreadsLightPastABrightObjectsEdge) {
    Camera* cam = AddCamera({0, 0, -6});
    AddBox({0, 0, 0}, MakeMaterial("unlit", Color::white()), {1, 1, 1});
    auto* post = cam->Owner().AddComponent<PostEffects>();
    post->bloomIntensity = 0;
    // A brightness of 1 changes the colours by about one percent, so the two pictures differ by
    // the bloom and not by whether the pass ran.
    post->brightness = 1;  // keeps the screen pass on without bloom
    Texture plain = RenderToImage(*cam);
    post->bloomIntensity = 3;
    Texture bloomed = RenderToImage(*cam);
    // Just outside the box the bloom adds light that was not there.
    int edge = 0;
    // Walks right from the centre column and ends on the last bright pixel, the box's edge in the
    // picture without bloom.
    for (int x = 32; x < 64 && plain.GetPixel(x, 32).r > 0.5f; ++x) edge = x;
    // An edge still at 32 or below would mean that the walk never moved past the centre, and the
    // samples next to it would prove nothing.
    ASSERT_GT(edge, 32);
    EXPECT_LT(plain.GetPixel(edge + 3, 32).r, 0.05f);
    // Three pixels past the edge the plain picture is nearly black, so a rise of 0.05 can come
    // only from spread light.
    EXPECT_GT(bloomed.GetPixel(edge + 3, 32).r, plain.GetPixel(edge + 3, 32).r + 0.05f);
}

TEST_F(GlPictures, DirectionalShadowDarkensTheGroundUnderABox) {
    Camera* cam = AddCamera({0, 6, -6});
    cam->GetTransform().SetEulerAngles({45, 0, 0});
    Light* sun = AddSun({90, 0, 0}, true);  // straight down
    AddBox({0, 0, 0}, MakeMaterial("lit", Color::white()), {20, 0.1f, 20}, "box");
    // The slab shades x and z from -0.5 to 0.5 directly below it. The camera's line to the ground
    // at z 0.3 passes the slab's height at about z -1.8, so the slab does not hide the shaded
    // spot.
    MeshRenderer* slab = AddBox({0, 2, 0}, MakeMaterial("lit", Color::white()), {1, 0.2f, 1});
    // The ground point under the slab and one well away from it.
    Vector3 under = cam->WorldToScreenPoint({0, 0.05f, 0.3f});
    // At x 2.5 the ground is clear of the slab's shadow but has the same height, normal and light,
    // so the difference between the spots is the shadow alone.
    Vector3 away = cam->WorldToScreenPoint({2.5f, 0.05f, 0.3f});
    // Sized like the camera's current picture, because both screen points were computed before the
    // target was attached and must still match its pixels.
    RenderTarget target(cam->PixelWidth(), cam->PixelHeight());
    cam->targetTexture = &target;
    cam->Render();
    Texture img;
    ASSERT_TRUE(target.ReadPixels(img));
    auto at = [&](Vector3 s) { return img.GetPixel(static_cast<int>(s.x), img.Height() - 1 - static_cast<int>(s.y)); };
    EXPECT_LT(at(under).r, at(away).r - 0.3f);
    // A slab that has dissolved away casts nothing either.
    slab->Material()->SetShader("dissolve");
    slab->Material()->SetFloat("_Dissolve", 1.0f);
    cam->Render();
    ASSERT_TRUE(target.ReadPixels(img));
    EXPECT_NEAR(at(under).r, at(away).r, 0.05f);
    // Bringing the slab back restores the shadow, so its absence came from the cut-off and not
    // from the change of shader.
    slab->Material()->SetFloat("_Dissolve", 0.0f);
    cam->Render();
    ASSERT_TRUE(target.ReadPixels(img));
    EXPECT_LT(at(under).r, at(away).r - 0.3f);
    // With shadows off the same spot is lit.
    sun->shadows = false;
    cam->Render();
    ASSERT_TRUE(target.ReadPixels(img));
    EXPECT_NEAR(at(under).r, at(away).r, 0.05f);
    cam->targetTexture = nullptr;
}

TEST_F(GlPictures, OutlineDrawsARimOfItsColourAroundTheObject) {
    Camera* cam = AddCamera({0, 0, -5});
    MeshRenderer* box = AddBox({0, 0, 0}, MakeMaterial("unlit", Color::blue()));
    auto* outline = box->Owner().AddComponent<Outline>();
    outline->color = Color::green();
    // The width has to cover at least one full pixel column, or the walk below could step over the
    // rim.
    outline->width = 4;
    Texture img = RenderToImage(*cam);
    // Walk right from the centre: blue box, then the green rim, then black.
    std::vector<Color> row;
    for (int x = 32; x < 64; ++x) row.push_back(img.GetPixel(x, 32));
    // Returns the first index in the row whose colour matches, or -1 when none does. Index 0 is
    // the centre column, so index i is picture column 32 + i.
    auto first = [&](auto pred) {
        for (size_t i = 0; i < row.size(); ++i)
            if (pred(row[i])) return static_cast<int>(i);
        return -1;
    };
    int rim = first([](Color c) { return c.g > 0.8f; });
    int black = first([](Color c) { return c.r + c.g + c.b < 0.05f; });
    // Guards the lookup at 32 + rim further down: -1 means no rim was found, and 0 would put it on
    // the centre of the box.
    ASSERT_GT(rim, 0);
    EXPECT_GT(black, rim);
    EXPECT_TRUE(Near(Centre(img), Color::blue(), 0.02f));  // the rim never covers the object
    outline->SetEnabled(false);
    img = RenderToImage(*cam);
    // The column where the rim began must now be background, so the rim lay outside the box and
    // not on top of it.
    EXPECT_TRUE(Near(img.GetPixel(32 + rim, 32), Color::black(), 0.02f));
}

TEST_F(GlPictures, SecondCameraWithDepthOnlyClearDrawsOverTheFirst) {
    RenderTarget target(64, 64);
    Camera* back = AddCamera({0, 0, -5}, "Untagged");
    back->backgroundColor = Color::red();
    back->targetTexture = &target;
    Camera* front = AddCamera({0, 0, -5}, "Untagged");
    // The greater depth makes this camera draw second, on top of what the first one left in the
    // shared target.
    front->depth = 1;
    // Clearing depth alone keeps the first camera's red. A colour clear would wipe it, and the
    // corner check would fail.
    front->clearFlags = CameraClear::DepthOnly;
    front->cullingMask = LayerMask::Only(3);
    front->targetTexture = &target;
    MeshRenderer* box = AddBox({0, 0, 0}, MakeMaterial("unlit", Color::green()));
    box->Owner().SetLayer(3);
    // The first camera skips the box's layer, so green in the middle can come only from the second
    // camera.
    back->cullingMask = ~LayerMask::Only(3);
    // Runs a whole frame instead of rendering the cameras by hand, so the engine's own ordering by
    // depth is tested.
    engine->Frame(1.0f / 60.0f);
    Texture img;
    ASSERT_TRUE(target.ReadPixels(img));
    EXPECT_TRUE(Near(img.GetPixel(32, 32), Color::green(), 0.02f));
    EXPECT_TRUE(Near(img.GetPixel(1, 1), Color::red(), 0.02f));
    back->targetTexture = front->targetTexture = nullptr;
}

TEST_F(GlPictures, OverlayQuadsBlendInOrderInsideTheirClipAndThenClear) {
    Screen::Set(320, 240);
    Camera* cam = AddCamera();
    cam->backgroundColor = Color::black();
    Texture half(2, 1);
    half.SetPixel(0, 0, Color::white());
    half.SetPixel(1, 0, Color::clear());
    // The two texels are stretched over 80 pixels, 40 each. Nearest sampling keeps a hard border
    // between them, so x 20 and x 60 read pure values.
    half.filter = TextureFilter::Nearest;
    OverlayQuad a;
    a.rect = {0, 0, 100, 100};
    a.color = Color::red();
    OverlayQuad b;
    b.rect = {50, 0, 100, 100};
    b.color = {0, 0, 1, 0.5f};
    OverlayQuad clipped;
    clipped.rect = {200, 0, 100, 100};
    clipped.clip = {200, 0, 50, 50};
    clipped.color = Color::green();
    OverlayQuad textured;
    textured.rect = {0, 150, 80, 40};
    textured.texture = &half;
    // Submission order is drawing order: b comes after a and is blended over it where they
    // overlap, from x 50 to 100.
    for (const OverlayQuad& q : {a, b, clipped, textured}) Overlay2D::Add(q);
    engine->Frame(1.0f / 60.0f);
    Texture screen;
    ASSERT_TRUE(renderer->ReadScreen(screen));
    EXPECT_TRUE(Near(screen.GetPixel(20, 20), Color::red()));
    // Half of blue over red gives (0.5, 0, 0.5). The expected alpha is copied from the picture
    // itself, so only the colour is checked.
    EXPECT_TRUE(Near(screen.GetPixel(75, 20), {0.5f, 0, 0.5f, screen.GetPixel(75, 20).a}));  // b over a
    // Past x 100 there is only b over the black background, which leaves half of its blue.
    EXPECT_TRUE(Near(screen.GetPixel(120, 20), {0, 0, 0.5f, screen.GetPixel(120, 20).a}));
    EXPECT_TRUE(Near(screen.GetPixel(210, 10), Color::green()));
    // The clip covers x from 200 to 250 and y from 0 to 50. This point and the next lie inside the
    // quad's rectangle but outside its clip, one to the right and one below.
    EXPECT_TRUE(Near(screen.GetPixel(270, 10), Color::black(), 0.02f));  // clipped away
    EXPECT_TRUE(Near(screen.GetPixel(210, 70), Color::black(), 0.02f));
    EXPECT_TRUE(Near(screen.GetPixel(20, 170), Color::white()));          // left texel
    EXPECT_TRUE(Near(screen.GetPixel(60, 170), Color::black(), 0.02f));   // transparent right texel
    EXPECT_TRUE(Overlay2D::Quads().empty());
}

// Runs whole engine frames, so the plans the renderer keeps between frames are in use, then reads
// the screen after objects, particles and the camera have changed.
TEST_F(GlPictures, KeptPlansShowEachFrameAsItIsAfterSceneAndCameraChanges) {
    Screen::Set(320, 240);
    Camera* cam = AddCamera({0, 0, -6});
    Material* red = MakeMaterial("unlit", Color::red());
    Material* blue = MakeMaterial("unlit", Color::blue());
    MeshRenderer* box = AddBox({0, 0, 0}, red);
    AddBox({40, 0, 0}, blue, {2, 2, 2});
    auto* fx = engine->CreateObject("Burst")->AddComponent<ParticleEffect>();
    fx->Owner().GetTransform().SetPosition({-2.5f, 0, 0});
    fx->playOnAwake = false;
    fx->additive = false;
    fx->startSpeed = 0;
    // No speed and a very long life keep the particles in place and alive, so they disappear only
    // when Clear is called.
    fx->startLifetime = 100;
    fx->startSize = fx->endSize = 1.5f;
    fx->burst = 10;
    fx->startColor = fx->endColor = Color::green();
    fx->Play();
    Texture screen;
    auto frame = [&] {
        engine->Frame(1.0f / 60.0f);
        EXPECT_TRUE(renderer->ReadScreen(screen));
    };
    // Asks for the main camera on each call instead of capturing one, because the camera is
    // destroyed and replaced during the test.
    auto at = [&](Vector3 w) {
        Vector3 p = Camera::Main()->WorldToScreenPoint(w);
        return screen.GetPixel(static_cast<int>(p.x), screen.Height() - 1 - static_cast<int>(p.y));
    };
    frame();
    EXPECT_TRUE(Near(at({0, 0, 0}), Color::red()));
    EXPECT_GT(at({-2.5f, 0, 0}).g, 0.5f);  // the particles, turned to face the camera
    // The box and the particles go: nothing of them may linger in the kept plan.
    DestroyNow(&box->Owner());
    fx->Clear();
    frame();
    EXPECT_TRUE(Near(at({0, 0, 0}), Color::black(), 0.02f));
    EXPECT_TRUE(Near(at({-2.5f, 0, 0}), Color::black(), 0.02f));
    // Retargeted: the same camera now looks at the blue box.
    cam->GetTransform().SetPosition({40, 0, -6});
    // Neither box was moved: the blue one at x 40 was outside the first view and comes in only
    // because the camera went there.
    frame();
    EXPECT_TRUE(Near(at({40, 0, 0}), Color::blue()));
    // Removed and replaced by a camera somewhere else (its address may be the old one's).
    DestroyNow(&cam->Owner());
    // One frame passes without a camera, so the old camera is fully gone before its replacement is
    // created.
    engine->Frame(1.0f / 60.0f);
    AddBox({0, 10, 0}, red, {2, 2, 2});
    AddCamera({0, 10, -6});
    frame();
    EXPECT_TRUE(Near(at({0, 10, 0}), Color::red()));
    // The corner is empty in the new view, so colour there would have to come from an earlier
    // picture.
    EXPECT_TRUE(Near(screen.GetPixel(2, 2), Color::black(), 0.02f));
}

// A badge that draws its own texture on the overlay and frees it when it is
// destroyed, as a component that made a picture at run time would.
class Badge : public Component {
public:
    // The badge owns the texture while the quad holds a bare pointer to it, so the quad must not
    // outlive the badge's picture.
    std::unique_ptr<Texture> picture = std::make_unique<Texture>(4, 4, Color::green());
    bool leave = false;
    // Queues the quad again each frame, because the overlay is emptied once a frame has been
    // drawn.
    void LateTick() override {
        OverlayQuad q;
        q.rect = {0, 0, 40, 40};
        q.texture = picture.get();
        Overlay2D::Add(q);
        // Comes after Add on purpose. Destroy waits for the end of the frame, so the quad is
        // already queued when its texture is freed.
        if (leave) Destroy(&Owner());
    }
    void OnDestroy() override { picture.reset(); }
};

TEST_F(GlPictures, AQuadWhoseTextureWasFreedThisFrameIsDroppedNotDrawn) {
    Screen::Set(320, 240);
    AddCamera()->backgroundColor = Color::black();
    auto* badge = engine->CreateObject("Badge")->AddComponent<Badge>();
    OverlayQuad plain;
    plain.rect = {100, 0, 40, 40};
    plain.color = Color::red();
    // A normal frame first, showing that the badge does draw; otherwise its absence later would
    // prove nothing.
    engine->Frame(1.0f / 60.0f);
    Texture screen;
    ASSERT_TRUE(renderer->ReadScreen(screen));
    EXPECT_TRUE(Near(screen.GetPixel(20, 20), Color::green()));
    // The badge leaves this frame: its quad is queued, then its texture freed
    // at the end of the frame, before the overlay is drawn.
    badge->leave = true;
    engine->Frame(1.0f / 60.0f);
    // Queued for the last frame, to show that the overlay still draws other quads after one was
    // dropped.
    Overlay2D::Add(plain);
    engine->Frame(1.0f / 60.0f);
    ASSERT_TRUE(renderer->ReadScreen(screen));
    EXPECT_TRUE(Near(screen.GetPixel(20, 20), Color::black(), 0.02f));
    EXPECT_TRUE(Near(screen.GetPixel(120, 20), Color::red()));
}

TEST(Overlay, ForgettingATextureDropsOnlyItsQuadsInOrder) {
    // The overlay's queue is static and shared between tests, so leftovers from elsewhere would
    // spoil the counts.
    Overlay2D::Clear();
    Texture a(1, 1), b(1, 1);
    // The cast gives all entries the type Texture*, which the braced list needs. The queue becomes
    // a, b, none, a, b, and forgetting a must leave b, none, b.
    for (Texture* t : {&a, &b, static_cast<Texture*>(nullptr), &a, &b}) {
        OverlayQuad q;
        q.texture = t;
        Overlay2D::Add(q);
    }
    Overlay2D::Forget(&a);
    ASSERT_EQ(Overlay2D::Quads().size(), 3u);
    EXPECT_EQ(Overlay2D::Quads()[0].texture, &b);
    EXPECT_EQ(Overlay2D::Quads()[1].texture, nullptr);
    EXPECT_EQ(Overlay2D::Quads()[2].texture, &b);
    {
        // Lives only inside this inner block, so its destructor runs before the next count; no
        // call to Forget is made for it here.
        Texture gone(1, 1);
        OverlayQuad q;
        q.texture = &gone;
        Overlay2D::Add(q);
    }
    EXPECT_EQ(Overlay2D::Quads().size(), 3u);  // a destroyed texture takes its quads along
    Overlay2D::Forget(nullptr);                // untextured quads are nobody's to drop
    EXPECT_EQ(Overlay2D::Quads().size(), 3u);
    // Leaves the shared queue empty for whichever test runs next.
    Overlay2D::Clear();
}

}  // namespace

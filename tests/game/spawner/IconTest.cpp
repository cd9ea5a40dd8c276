#include "platform/render/Light.h"
#include "platform/render/Texture.h"
#include "spawner/GetPrefabSprite.h"
#include "support/SpawnerRig.h"

#include <unistd.h>

#include "platform/app/App.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/render/Overlay2D.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRect.h"

namespace {
class Icons : public SpawnerRig {};

TEST_F(Icons, RenderedIconsAreWholeImageSpritesAndTheSceneNeverLosesItsSun) {
    SceneObject* sun = engine->CreateObject("Sun");
    Light* sunLight = sun->AddComponent<Light>();
    auto* icons = engine->CreateObject("Icons")->AddComponent<GetPrefabSprite>();
    auto* t = engine->Assets().Load<Template>("templates/props/red_barrel");
    int rootsBefore = engine->ActiveScene().RootCount();
    Sprite* s = icons->GetSpriteFromPrefab(t);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->texture, nullptr);
    EXPECT_EQ(s->texture->Width(), 256);
    EXPECT_EQ(s->texture->Height(), 256);
    EXPECT_EQ(s->rect, Rect(0, 0, 256, 256));
    EXPECT_EQ(s->pivot, Vector2(0.5f, 0.5f));
    // The sun is off only while the icon camera draws: the level's next frame is lit.
    EXPECT_TRUE(sun->ActiveSelf());
    EXPECT_TRUE(sunLight->IsActiveAndEnabled());
    ASSERT_TRUE(icons->renderCamera);
    EXPECT_EQ(icons->renderCamera->Owner().Layer(), GetPrefabSprite::kIconLayer);
    // The icon camera's own light waits switched off, so it never lights the level.
    Light* iconLight = icons->renderCamera->GetComponent<Light>();
    ASSERT_NE(iconLight, nullptr);
    EXPECT_FALSE(iconLight->IsActiveAndEnabled());
    std::vector<Light*> lit;
    for (Light* l : engine->FindObjectsOfType<Light>())
        if (l->IsActiveAndEnabled()) lit.push_back(l);
    EXPECT_EQ(lit, std::vector<Light*>{sunLight});
    // The copy is gone; only the icon camera was added.
    EXPECT_EQ(engine->ActiveScene().RootCount(), rootsBefore + 1);
    // A second icon reuses the camera.
    Camera* cam = icons->renderCamera.Get();
    icons->GetSpriteFromPrefab(engine->Assets().Load<Template>("templates/props/ball"));
    EXPECT_EQ(icons->renderCamera.Get(), cam);
    icons->DestroyCamera();
    engine->RunFrames(1, 1.0f / 60.0f);
    EXPECT_TRUE(sunLight->IsActiveAndEnabled());
    EXPECT_FALSE(icons->renderCamera);
    EXPECT_EQ(icons->GetSpriteFromPrefab(nullptr), nullptr);
}

TEST_F(Icons, TheLoadingScreenCoversTheScreenOnlyWhileIconsAreMade) {
    auto* icons = engine->CreateObject("Icons")->AddComponent<GetPrefabSprite>();
    Gui gui;
    icons->OnGui(gui);
    EXPECT_EQ(gui.QuadCount(), 0) << "nothing drawn before loading starts";
    EXPECT_FLOAT_EQ(icons->Progress(), 1.0f);
    struct Step {
        int done;
        float progress;
    };
    icons->BeginLoading(4);
    for (Step st : {Step{0, 0.0f}, Step{1, 0.25f}, Step{3, 0.75f}, Step{4, 1.0f}, Step{5, 1.0f}}) {
        SCOPED_TRACE(st.done);
        icons->BeginLoading(4);
        for (int i = 0; i < st.done; ++i) icons->IconDone();
        EXPECT_TRUE(icons->Loading());
        EXPECT_FLOAT_EQ(icons->Progress(), st.progress);
        Overlay2D::Clear();
        Gui g;
        icons->OnGui(g);
        const auto& quads = Overlay2D::Quads();
        ASSERT_GE(quads.size(), 2u);
        // The first quad hides the whole screen; the bar is the widest quad
        // after it, and its filled part starts where it does.
        EXPECT_EQ(quads.front().rect, Rect(0, 0, 1280, 720));
        EXPECT_EQ(quads.front().color.a, 1.0f);
        size_t bar = 1;
        for (size_t i = 1; i < quads.size(); ++i)
            if (quads[i].rect.width > quads[bar].rect.width) bar = i;
        float filled = 0;
        for (size_t i = bar + 1; i < quads.size(); ++i)
            if (quads[i].rect.x == quads[bar].rect.x && quads[i].rect.y == quads[bar].rect.y) filled = quads[i].rect.width;
        EXPECT_NEAR(filled, quads[bar].rect.width * st.progress, 0.01f);
    }
    icons->EndLoading();
    Overlay2D::Clear();
    Gui after;
    icons->OnGui(after);
    EXPECT_EQ(after.QuadCount(), 0);
    // Nothing to make: the bar reads full.
    icons->BeginLoading(0);
    EXPECT_FLOAT_EQ(icons->Progress(), 1.0f);
    icons->EndLoading();
}

TEST_F(Icons, BoundsStartFromTheOriginAndLayersGoOnRenderersOnly) {
    auto* t = engine->Assets().Load<Template>("templates/props/traffic_cone");
    SceneObject* copy = Instantiate(t, Vector3{5, 0, 0}, Quaternion::identity());
    Bounds b = GetPrefabSprite::CalculateBounds(*copy);
    EXPECT_TRUE(b.Contains(Vector3::zero()));
    EXPECT_GT(b.max().x, 5.2f);
    GetPrefabSprite::SetLayer(*copy, 14);
    EXPECT_EQ(copy->FindChild("Cone")->Layer(), 14);
    EXPECT_NE(copy->Layer(), 14);  // the root holds no renderer
}
// The level as the game starts it, in a real window: the first frame of the
// level the player sees is as lit as the level settles, and the HUD shows the
// selected item's rendered icon, not a blank placeholder. Frames before it
// show the loading screen.
TEST(FirstFrames, TheFirstLevelFrameIsLitAndShowsItsIcons) {
    ResetProcessState();
    RegisterGameTypes();
    auto dir = std::filesystem::path(::testing::TempDir()) / ("sandbox-first-frames-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path dataBefore = Prefs::DataFolder();
    Prefs::SetDataFolder(dir);
    Prefs::Open(dir / "prefs.json");
    NavigationSystem::SetDefaultCacheFolder(dir / "navmesh");

    struct Seen {
        bool loading = false;
        float brightness = 0;    // mean of the level's part of the picture
        Color corner;            // top-left pixel
        float iconWhite = 0;     // share of near-white pixels in the HUD's icon slot
        bool iconSet = false;
    };
    std::vector<Seen> frames;
    AppOptions o;
    o.assets = GameAssetsRoot();
    o.scene = "scenes/sandbox";
    o.width = 640;
    o.height = 360;
    o.vsync = false;
    o.run = [&](Engine& e) {
        RenderModule* r = e.Module<RenderModule>();
        if (!r || !r->DrawsPixels()) return 3;
        for (int f = 0; f < 45; ++f) {
            // What the loading screen shows this frame is settled before it draws.
            auto* icons = e.FindObjectOfType<GetPrefabSprite>();
            Seen s;
            s.loading = icons && icons->Loading();
            e.Frame(1.0f / 60.0f);
            Texture shot;
            if (!r->ReadScreen(shot)) return 4;
            s.corner = shot.GetPixel(2, 2);
            double sum = 0;
            int n = 0;
            // The ground and walls: the middle band, clear of the HUD's corners.
            for (int y = shot.Height() * 2 / 5; y < shot.Height() * 4 / 5; y += 3)
                for (int x = shot.Width() / 10; x < shot.Width() * 7 / 10; x += 3) {
                    Color c = shot.GetPixel(x, y);
                    sum += (c.r + c.g + c.b) / 3.0f;
                    ++n;
                }
            s.brightness = static_cast<float>(sum / n);
            ObjectSpawner* sp = ObjectSpawner::Instance;
            if (sp && sp->previewImage) {
                s.iconSet = sp->previewImage->sprite.Get() != nullptr;
                Rect slot = sp->previewImage->Owner().GetComponent<UiRect>()->ScreenRect();
                int white = 0, all = 0;
                for (int y = static_cast<int>(slot.y); y < static_cast<int>(slot.y + slot.height); y += 2)
                    for (int x = static_cast<int>(slot.x); x < static_cast<int>(slot.x + slot.width); x += 2) {
                        if (x < 0 || y < 0 || x >= shot.Width() || y >= shot.Height()) continue;
                        Color c = shot.GetPixel(x, y);
                        white += c.r > 0.95f && c.g > 0.95f && c.b > 0.95f;
                        ++all;
                    }
                s.iconWhite = all ? static_cast<float>(white) / all : 1.0f;
            }
            frames.push_back(s);
        }
        return 0;
    };
    {
        App app(o);
        RegisterContentTextures(app.GetEngine().Assets());
        ASSERT_EQ(app.Run(), 0) << "needs a display (run under xvfb-run) and OpenGL 3.3";
    }
    Prefs::Close();
    Prefs::SetDataFolder(dataBefore);
    NavigationSystem::SetDefaultCacheFolder({});
    std::filesystem::remove_all(dir);

    ASSERT_EQ(frames.size(), 45u);
    const Seen& settled = frames.back();
    ASSERT_FALSE(settled.loading);
    EXPECT_GT(settled.brightness, 0.2f) << "the level in daylight";
    size_t first = 0;
    while (first < frames.size() && frames[first].loading) {
        // A loading frame is the loading screen over everything, not a dark level.
        Color c = frames[first].corner;
        EXPECT_TRUE(std::fabs(c.r - 0.09f) < 0.03f && std::fabs(c.g - 0.1f) < 0.03f && std::fabs(c.b - 0.12f) < 0.03f)
            << "frame " << first << ": " << c.r << ", " << c.g << ", " << c.b;
        ++first;
    }
    ASSERT_LT(first, 30u) << "the loading screen goes within half a second of frames";
    const Seen& shown = frames[first];
    EXPECT_GT(shown.brightness, settled.brightness * 0.9f)
        << "frame " << first << " is the first the player sees of the level";
    EXPECT_TRUE(shown.iconSet) << "frame " << first;
    EXPECT_LT(shown.iconWhite, 0.5f) << "frame " << first << " shows a blank placeholder icon";
}

}  // namespace

// How the icon maker frames a template: by the X and Y extents of its turned
// box, from a distance that grows with the whole diagonal, with clip planes
// around the whole box; and what it draws around the template: nothing.
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "platform/app/App.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModule.h"
#include "platform/render/Texture.h"
#include "platform/scene/SceneLoader.h"
#include "spawner/GetPrefabSprite.h"
#include "support/SpawnerRig.h"

namespace {
class IconFraming : public SpawnerRig {
protected:
    // A template of one box of the given size, its centre off the origin.
    Template* Box(const std::string& id, Vector3 size, Vector3 centre) {
        nlohmann::json j = {
            {"name", id},
            {"children",
             {{{"name", "Model"},
               {"position", {centre.x, centre.y, centre.z}},
               {"scale", {size.x, size.y, size.z}},
               {"components", {{{"type", "MeshRenderer"}, {"mesh", "builtin/mesh/box"}}}}}}}};
        auto t = std::make_unique<Template>();
        SceneLoader::BuildTemplate(*t, j, id, engine->Assets());
        return static_cast<Template*>(engine->Assets().Add("test/icons/" + id, std::move(t)));
    }
    // The box the icon maker measures: a copy turned to the icon's view at the origin.
    Bounds TurnedBounds(Template* t) {
        SceneObject* copy = Instantiate(t);
        copy->GetTransform().SetRotation(Quaternion::Euler(0, 30, 30));
        copy->GetTransform().SetPosition(Vector3::zero());
        Bounds b = GetPrefabSprite::CalculateBounds(*copy);
        DestroyNow(copy);
        return b;
    }
};

TEST_F(IconFraming, TheCameraFramesByXAndYStandsBackByTheDiagonalAndClipsAroundTheBox) {
    auto* icons = engine->CreateObject("Icons")->AddComponent<GetPrefabSprite>();
    struct Case {
        const char* name;
        Vector3 size, centre;
    };
    const Case cases[] = {
        {"rod long along z", {0.2f, 0.2f, 6.0f}, {0, 0, 0}},
        {"rod long along z, off the origin", {0.2f, 0.2f, 6.0f}, {0, 0.5f, 3.0f}},
        {"plate wide along x", {4.0f, 0.1f, 1.0f}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Template* t = Box(c.name, c.size, c.centre);
        Bounds b = TurnedBounds(t);
        ASSERT_TRUE(b.Contains(Vector3::zero())) << "the box starts from the origin";
        ASSERT_NE(icons->GetSpriteFromPrefab(t), nullptr);
        Camera* cam = icons->renderCamera.Get();
        ASSERT_NE(cam, nullptr);
        EXPECT_TRUE(cam->orthographic);
        EXPECT_NEAR(cam->orthographicSize, std::max(b.extents.x, b.extents.y), 1e-4f);
        const Vector3 forward = cam->GetTransform().Forward();
        EXPECT_NEAR(Vector3::Distance(forward, Vector3::forward()), 0.0f, 1e-5f) << "it looks along +z";
        const float d = 1.5f * b.size().Magnitude();
        EXPECT_NEAR(Vector3::Distance(cam->GetTransform().Position(), b.center - forward * d), 0.0f, 1e-4f);
        EXPECT_NEAR(cam->farClipPlane, d + b.extents.Magnitude(), 1e-4f);
        EXPECT_NEAR(cam->nearClipPlane, d - b.extents.Magnitude(), 1e-4f);
        // Every corner of the box lies between the clip planes.
        for (int k = 0; k < 8; ++k) {
            Vector3 corner = b.center + Vector3{(k & 1 ? 1.f : -1.f) * b.extents.x, (k & 2 ? 1.f : -1.f) * b.extents.y,
                                                (k & 4 ? 1.f : -1.f) * b.extents.z};
            float depth = Vector3::Dot(corner - cam->GetTransform().Position(), forward);
            EXPECT_GE(depth, cam->nearClipPlane - 1e-4f) << "corner " << k;
            EXPECT_LE(depth, cam->farClipPlane + 1e-4f) << "corner " << k;
        }
    }
    // The rod: framed by its small X and Y extents, not by its length along Z.
    Bounds rod = TurnedBounds(Box("rod again", {0.2f, 0.2f, 6.0f}, {0, 0, 0}));
    EXPECT_LT(std::max(rod.extents.x, rod.extents.y), rod.extents.z);
}

// In a real window: the icon is the template on transparent black.
TEST(IconPixels, AroundTheTemplateTheIconIsTransparentBlack) {
    ResetProcessState();
    RegisterGameTypes();
    auto dir = std::filesystem::path(::testing::TempDir()) / ("sandbox-icon-pixels-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path dataBefore = Prefs::DataFolder();
    Prefs::SetDataFolder(dir);
    Prefs::Open(dir / "prefs.json");
    NavigationSystem::SetDefaultCacheFolder(dir / "navmesh");
    int transparentRing = 0, ring = 0, npcPixels = 0, barRed = 0;
    Color centre;
    AppOptions o;
    o.assets = GameAssetsRoot();
    o.scene = "scenes/characters";
    o.width = 320;
    o.height = 180;
    o.vsync = false;
    o.run = [&](Engine& e) {
        RenderModule* r = e.Module<RenderModule>();
        if (!r || !r->DrawsPixels()) return 3;
        auto* icons = e.CreateObject("Icons")->AddComponent<GetPrefabSprite>();
        Sprite* s = icons->GetSpriteFromPrefab(e.Assets().Load<Template>("templates/props/ball"));
        icons->DestroyCamera();
        if (!s || !s->texture) return 4;
        const Texture& tex = *s->texture;
        const int n = tex.Width();
        // The outermost ring of pixels: the ball never reaches the corners of its square.
        for (int i = 0; i < n; ++i)
            for (Vector2 p : {Vector2(i, 0), Vector2(i, n - 1), Vector2(0, i), Vector2(n - 1, i)}) {
                Color c = tex.GetPixel(static_cast<int>(p.x), static_cast<int>(p.y));
                transparentRing += c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0;
                ++ring;
            }
        centre = tex.GetPixel(n / 2, n / 2);
        // An NPC's icon shows the fighter, not the red health bar floating
        // over its head in play.
        Sprite* npc = icons->GetSpriteFromPrefab(e.Assets().Load<Template>("templates/npc/rifleman"));
        icons->DestroyCamera();
        if (!npc || !npc->texture) return 5;
        for (int y = 0; y < npc->texture->Height(); ++y)
            for (int x = 0; x < npc->texture->Width(); ++x) {
                Color c = npc->texture->GetPixel(x, y);
                npcPixels += c.a > 0.5f;
                barRed += c.a > 0.5f && c.r > 0.6f && c.g < 0.2f && c.b < 0.2f;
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
    EXPECT_EQ(transparentRing, ring) << "pixels of the border that are not (0, 0, 0, 0)";
    EXPECT_GT(centre.a, 0.99f) << "the ball covers the middle";
    EXPECT_GT(centre.r + centre.g + centre.b, 0.3f) << "and is lit";
    EXPECT_GT(npcPixels, 500) << "the fighter is in its icon";
    EXPECT_EQ(barRed, 0) << "pixels of the health bar's red in the fighter's icon";
}
}  // namespace

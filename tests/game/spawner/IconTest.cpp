#include "platform/render/Light.h"
#include "platform/render/Texture.h"
#include "spawner/GetPrefabSprite.h"
#include "support/SpawnerRig.h"

namespace {
class Icons : public SpawnerRig {};

TEST_F(Icons, RenderedIconsAreWholeImageSpritesAndTheLightComesBack) {
    SceneObject* sun = engine->CreateObject("Sun");
    sun->AddComponent<Light>();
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
    EXPECT_FALSE(sun->ActiveSelf());  // off while icons are made
    ASSERT_TRUE(icons->renderCamera);
    EXPECT_EQ(icons->renderCamera->Owner().Layer(), GetPrefabSprite::kIconLayer);
    // The copy is gone; only the icon camera was added.
    EXPECT_EQ(engine->ActiveScene().RootCount(), rootsBefore + 1);
    // A second icon reuses the camera.
    Camera* cam = icons->renderCamera.Get();
    icons->GetSpriteFromPrefab(engine->Assets().Load<Template>("templates/props/ball"));
    EXPECT_EQ(icons->renderCamera.Get(), cam);
    icons->DestroyCamera();
    engine->RunFrames(1, 1.0f / 60.0f);
    EXPECT_TRUE(sun->ActiveSelf());
    EXPECT_FALSE(icons->renderCamera);
    EXPECT_EQ(icons->GetSpriteFromPrefab(nullptr), nullptr);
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
}  // namespace

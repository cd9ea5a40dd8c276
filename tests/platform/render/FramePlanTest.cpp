// What the renderer decides to draw, checked headless: batching, culling by
// layer, frustum and enabled state, lights, effects and the frame statistics.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/render/FramePlan.h"

#include <functional>
#include "RenderFixture.h"
#include "platform/render/LineStrip.h"
#include "platform/render/Outline.h"
#include "platform/render/Overlay2D.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/PostEffects.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Tint.h"

namespace {

// Builds plans straight from a camera and the fixture's scene. A plan is a snapshot: tests that
// change the scene build again before they look.
class Planning : public SceneFixture {
protected:
    // Starts from an empty plan on each call, so tests that use it say nothing about reuse; those
    // that care keep their own FramePlan and call Build on it.
    FramePlan Plan(Camera& cam) {
        FramePlan p;
        FramePlanner::Build(cam, p);
        return p;
    }
    // Everything a backend would draw from the plan, as text, so a reused
    // plan can be compared with one built afresh.
    static std::string Describe(const FramePlan& p) {
        // A new plan field is compared only once it is written here. Meshes, materials and
        // textures appear as addresses, so two texts can be compared only when both plans come
        // from the same live scene.
        std::ostringstream o;
        auto v3 = [&](Vector3 v) { o << "(" << v.x << "," << v.y << "," << v.z << ")"; };
        auto col = [&](Color c) { o << "[" << c.r << "," << c.g << "," << c.b << "," << c.a << "]"; };
        o << "camera " << p.camera << " " << p.width << "x" << p.height << " at ";
        v3(p.cameraPosition);
        for (int i = 0; i < 16; ++i) o << " " << p.viewProjection.m[i];
        auto batches = [&](const char* what, const std::vector<DrawBatch>& list) {
            // The batch count is part of the text, so a leftover batch with no instances still
            // shows up as a difference.
            o << "\n" << what << " " << list.size();
            for (const DrawBatch& b : list) {
                o << "\n  kind " << static_cast<int>(b.shader) << " mesh " << b.mesh << " material " << b.material
                  << " texture " << b.texture << ":";
                for (const DrawInstance& d : b.instances) {
                    // Transforming the zero point gives the instance's world position, which
                    // stands in for the whole matrix in the text.
                    v3(d.world.MultiplyPoint3x4(Vector3::zero()));
                    col(d.color);
                    o << d.cut << " ";
                }
            }
        };
        batches("opaque", p.opaque);
        batches("blended", p.blended);
        batches("shadow", p.shadowCasters);
        for (const auto* list : {&p.alphaParticles, &p.additiveParticles}) {
            o << "\nparticles " << list->size() << ":";
            // The comma operators keep position, size and colour together as the body of the
            // brace-less loop.
            for (const ParticleInstance& q : *list) v3(q.position), o << q.size, col(q.color);
        }
        for (const auto* list : {&p.alphaEffects, &p.additiveEffects}) {
            o << "\nribbons " << list->size() << ":";
            for (const EffectVertex& e : *list) v3(e.position), col(e.color);
        }
        o << "\noutlines " << p.outlines.size() << ":";
        for (const OutlineDraw& d : p.outlines) o << d.mesh << " ", v3(d.world.MultiplyPoint3x4({})), col(d.color);
        o << "\nsun " << p.hasSun << p.sunShadows << " ";
        v3(p.sunDirection);
        col(p.sunColor);
        for (int i = 0; i < 16; ++i) o << " " << p.shadowViewProjection.m[i];
        o << "\npoint lights " << p.pointLights.size() << " post " << p.post << " counts " << p.instances << " "
          << p.triangles << " " << p.particles;
        return o.str();
    }
    // Builds into the kept plan and into a fresh one; they must agree.
    ::testing::AssertionResult ReusedMatchesFresh(Camera& cam, FramePlan& kept) {
        // Nothing touches the scene between the two builds, so a difference can come only from
        // what the kept plan held before. The caller must pass the same kept plan each time, or
        // there is no old content to leak through.
        FramePlanner::Build(cam, kept);
        FramePlan fresh;
        FramePlanner::Build(cam, fresh);
        std::string a = Describe(kept), b = Describe(fresh);
        if (a == b) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "reused plan:\n" << a << "\nfresh plan:\n" << b;
    }
    // Sums over the batches, so a test can count what is drawn without caring how it was split.
    size_t Instances(const std::vector<DrawBatch>& batches) {
        size_t n = 0;
        for (const auto& b : batches) n += b.instances.size();
        return n;
    }
};

TEST_F(Planning, IdenticalMeshesShareOneBatchEvenWithTheirOwnColours) {
    Camera* cam = AddCamera({0, 5, -30});
    Material* crate = MakeMaterial("lit", Color::white());
    for (int i = 0; i < 100; ++i) {
        // The boxes form a 10 by 10 grid with x from -9 to 9 and z from 0 to 18, all in front of
        // the camera at z -30, so none is lost to culling.
        MeshRenderer* r = AddBox({static_cast<float>(i % 10) * 2 - 9, 0, static_cast<float>(i / 10) * 2}, crate);
        if (i % 3 == 0) MultiplyMaterialColors(*r, {1, 0, 0, 1});  // group tint: an own copy
    }
    FramePlan p = Plan(*cam);
    // A single batch despite the tinted material copies shows that colour travels with the
    // instance and does not split batches.
    ASSERT_EQ(p.opaque.size(), 1u);
    EXPECT_EQ(p.opaque[0].instances.size(), 100u);
    int red = 0;
    // Each match adds 1. The tinted indices are 0, 3, ..., 99, which makes 34, and white
    // multiplied by red is exactly red.
    for (const DrawInstance& d : p.opaque[0].instances) red += d.color == Color(1, 0, 0, 1);
    EXPECT_EQ(red, 34);
}

TEST_F(Planning, DifferentMeshesShadersTexturesOrCutoffsSplitBatchesSensibly) {
    Camera* cam = AddCamera({0, 0, -20});
    Material* lit = MakeMaterial("lit", Color::white());
    Material* dissolve = MakeMaterial("dissolve", Color::white());
    Material* textured = MakeMaterial("lit", Color::white());
    Texture tex(2, 2, Color::red());
    textured->SetTexture("_BaseMap", &tex);
    AddBox({0, 0, 0}, lit);
    AddBox({1, 0, 0}, lit, {1, 1, 1}, "sphere");
    AddBox({2, 0, 0}, textured);
    MeshRenderer* d1 = AddBox({3, 0, 0}, dissolve);
    MeshRenderer* d2 = AddBox({4, 0, 0}, dissolve);
    // Material() gives the renderer its own copy, although both boxes were made from one shared
    // material. If the values went into the shared one, both instances would carry 0.9.
    d1->Material()->SetFloat("_Dissolve", 0.2f);
    d2->Material()->SetFloat("_Dissolve", 0.9f);
    FramePlan p = Plan(*cam);
    // box/lit, sphere/lit, box/lit+texture, box/dissolve (the cut-off is per instance)
    EXPECT_EQ(p.opaque.size(), 4u);
    for (const DrawBatch& b : p.opaque)
        if (b.shader == ShaderKind::Dissolve) {
            ASSERT_EQ(b.instances.size(), 2u);
            // The sum 0.2 + 0.9 checks both cut-offs without relying on the order of the instances
            // within the batch.
            EXPECT_FLOAT_EQ(b.instances[0].cut + b.instances[1].cut, 1.1f);
        }
    // Opaque batches come grouped by shader.
    for (size_t i = 1; i < p.opaque.size(); ++i) EXPECT_LE(p.opaque[i - 1].shader, p.opaque[i].shader);
}

TEST_F(Planning, SeeThroughAndAdditiveMeshesDrawAfterTheOpaqueOnes) {
    Camera* cam = AddCamera();
    AddBox({0, 0, 0}, MakeMaterial("transparent", {1, 1, 1, 0.3f}));
    AddBox({1, 0, 0}, MakeMaterial("additive", Color::white()));
    AddBox({2, 0, 0}, MakeMaterial("lit", Color::white()));
    FramePlan p = Plan(*cam);
    EXPECT_EQ(p.opaque.size(), 1u);
    EXPECT_EQ(p.blended.size(), 2u);
    EXPECT_TRUE(p.shadowCasters.empty());  // no shadowed sun
    // The earlier plan had no casters because there was no sun. With a shadowed one added, the
    // scene is planned again and only the lit box of the three may cast.
    AddSun({50, 0, 0}, true);
    p = Plan(*cam);
    ASSERT_EQ(p.shadowCasters.size(), 1u);  // see-through and glowing meshes cast nothing
    EXPECT_EQ(p.shadowCasters[0].instances.size(), 1u);
}

TEST_F(Planning, OnlyEnabledRenderersOnSeenLayersInsideTheViewAreDrawn) {
    Camera* cam = AddCamera({0, 0, -10});
    Material* m = MakeMaterial("lit", Color::white());
    AddBox({0, 0, 0}, m);                                       // drawn
    AddBox({0, 0, -20}, m);                                     // behind the camera
    AddBox({200, 0, 0}, m);                                     // far off to the side
    AddBox({0, 0, 2000}, m);                                    // past the far plane
    AddBox({1, 0, 0}, m)->SetEnabled(false);                    // disabled
    AddBox({-1, 0, 0}, m)->Owner().SetActive(false);            // inactive object
    AddBox({0, 1, 0}, m)->Owner().SetLayer(14);                 // a layer the camera does not see
    AddBox({0, -1, 0}, m)->mesh = nullptr;                      // nothing to draw
    // The box is 4 wide, so it spans x from 2.5 to 6.5. Culling by the centre alone would drop it,
    // which is why bounds must be tested.
    AddBox({4.5f, 0, 0}, m, {4, 4, 4});                         // centre outside, box reaching in
    cam->cullingMask = ~LayerMask::Only(14);
    FramePlan p = Plan(*cam);
    // Of the nine boxes, the one at the origin and the large one reaching in survive; each of the
    // others fails for one reason of its own.
    EXPECT_EQ(Instances(p.opaque), 2u);
    // The icon camera sees only its layer.
    cam->cullingMask = LayerMask::Only(14);
    // With the mask inverted, the only box left is the one moved to layer 14. The scene itself has
    // not changed.
    EXPECT_EQ(Instances(Plan(*cam).opaque), 1u);
}

TEST_F(Planning, ShadowCastersComeFromTheShadowBoxNotTheView) {
    Camera* cam = AddCamera({0, 1, -10});
    AddSun({90, 0, 0}, true);  // straight down
    Material* m = MakeMaterial("lit", Color::white());
    Material* dissolve = MakeMaterial("dissolve", Color::white());
    AddBox({0, 0, 0}, m);
    AddBox({0, 30, 0}, m);                        // high above the view, over the visible ground
    AddBox({0, 0, -15}, m);                       // behind the camera, still inside the shadow box
    AddBox({500, 0, 0}, m);                       // far away: neither seen nor shading anything seen
    AddBox({1, 0, 0}, m)->castShadows = false;    // seen, casts nothing
    AddBox({2, 0, 0}, dissolve);
    FramePlan p = Plan(*cam);
    // Seen are the box at the origin, the one that casts nothing and the dissolving one. The high
    // box and the one behind the camera are outside the view.
    EXPECT_EQ(Instances(p.opaque), 3u);
    // Casters share batches by mesh; the dissolving one keeps its own so its cut applies.
    ASSERT_EQ(p.shadowCasters.size(), 2u);
    // Three lit casters, at the origin, high up and behind the camera, share one batch, and the
    // dissolving box is the fourth. Culling casters by the camera's view would lose two of them.
    EXPECT_EQ(Instances(p.shadowCasters), 4u);
}

TEST_F(Planning, TheFirstDirectionalLightIsTheSunAndPointLightsAreCapped) {
    Camera* cam = AddCamera();
    Light* sun = AddSun({90, 0, 0}, true);
    sun->intensity = 2;
    AddSun({10, 0, 0}, false);  // a second directional light is ignored
    // There must be at least as many lamps as kMaxPointLights for the cap to be reached, so raise
    // this number if the cap ever goes above 12.
    for (int i = 0; i < 12; ++i) {
        auto* l = engine->CreateObject("Lamp")->AddComponent<Light>();
        l->type = LightType::Point;
    }
    FramePlan p = Plan(*cam);
    ASSERT_TRUE(p.hasSun);
    EXPECT_TRUE(p.sunShadows);
    EXPECT_NEAR(p.sunDirection.y, -1, 1e-4f);  // pitched 90 degrees: shining straight down
    // Intensity multiplies all four channels of the white light, alpha included.
    EXPECT_EQ(p.sunColor, Color(2, 2, 2, 2));
    EXPECT_EQ(p.pointLights.size(), static_cast<size_t>(FramePlan::kMaxPointLights));
    // Disabling the first light promotes the second. It is pitched only 10 degrees, so its
    // direction has y = -sin(10 degrees), about -0.17, which tells the two apart.
    sun->SetEnabled(false);
    p = Plan(*cam);
    EXPECT_FALSE(p.sunShadows);  // the remaining sun casts none
    EXPECT_NEAR(p.sunDirection.y, -std::sin(10 * Mathf::Deg2Rad), 1e-4f);
}

TEST_F(Planning, EffectsBecomeCameraFacingTrianglesAndOutlinesCoverChildRenderers) {
    Camera* cam = AddCamera();
    auto* fx = engine->CreateObject("Fx")->AddComponent<ParticleEffect>();
    fx->playOnAwake = false;
    fx->burst = 5;
    fx->additive = true;
    fx->Play();
    auto* line = engine->CreateObject("Line")->AddComponent<LineStrip>();
    line->points = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}};
    Material* m = MakeMaterial("lit", Color::white());
    MeshRenderer* parent = AddBox({0, 0, 0}, m);
    MeshRenderer* child = AddBox({0, 2, 0}, m);
    // The outline sits on the parent alone, so two outline draws mean that it was carried down to
    // the child's renderer.
    child->Owner().GetTransform().SetParent(&parent->Owner().GetTransform());
    auto* outline = parent->Owner().AddComponent<Outline>();
    FramePlan p = Plan(*cam);
    // Particles stay one record each, where the effect has them; the backend turns them to the camera.
    ASSERT_EQ(p.additiveParticles.size(), 5u);
    EXPECT_TRUE(p.alphaParticles.empty());
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(p.additiveParticles[i].position, fx->Particles()[i].position);
        EXPECT_FLOAT_EQ(p.additiveParticles[i].size, fx->SizeOf(fx->Particles()[i]));
    }
    // The particle records hold no corners, so the plan passes on the camera axes needed to build
    // quads facing it.
    EXPECT_EQ(p.cameraRight, cam->GetTransform().Right());
    EXPECT_EQ(p.cameraUp, cam->GetTransform().Up());
    EXPECT_TRUE(p.additiveEffects.empty());
    // Three points give two segments, each a quad of two triangles, so 2 * 6 = 12 vertices.
    EXPECT_EQ(p.alphaEffects.size(), 2u * 6);  // two ribbon segments
    EXPECT_EQ(p.particles, 5);
    EXPECT_EQ(p.outlines.size(), 2u);
    outline->Set(false, Color::red());
    EXPECT_TRUE(Plan(*cam).outlines.empty());
    outline->Set(true, Color::red());
    p = Plan(*cam);
    ASSERT_EQ(p.outlines.size(), 2u);
    EXPECT_EQ(p.outlines[0].color, Color::red());
}

TEST_F(Planning, HeadlessModuleCountsDrawCallsAndClearsTheOverlay) {
    engine->AddModule(RenderModule::Headless());
    RenderModule* r = RenderModule::Get();
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->DrawsPixels());
    Camera* cam = AddCamera();
    auto* post = cam->Owner().AddComponent<PostEffects>();
    post->saturation = -100;
    AddSun({50, 0, 0}, true);
    Material* m = MakeMaterial("lit", Color::white());
    for (int i = 0; i < 20; ++i) AddBox({static_cast<float>(i) * 0.1f, 0, 0}, m);
    // An empty quad is enough here: the point is that the frame empties the queue even when no
    // pixels are drawn.
    Overlay2D::Add(OverlayQuad{});
    engine->Frame(1.0f / 60.0f);
    // One batch, its shadow, one grading pass.
    EXPECT_EQ(r->Stats().drawCalls, 3);
    // The 20 boxes count once, although they are also drawn into the shadow map.
    EXPECT_EQ(r->Stats().instances, 20);
    EXPECT_EQ(r->Stats().cameras, 1);
    EXPECT_TRUE(Overlay2D::Quads().empty());
    post->bloomIntensity = 2;
    engine->Frame(1.0f / 60.0f);
    // The scene still costs two calls, the batch and its shadow. Turning bloom on raises the
    // screen passes from one to six.
    EXPECT_EQ(r->Stats().drawCalls, 2 + 6);
}

// Runs one plan through a chain of scene and camera changes, comparing it after each with a plan
// built from nothing. Most steps shrink or swap something, since that is when old content could
// survive.
TEST_F(Planning, APlanReusedAcrossSceneAndCameraChangesHoldsNothingStale) {
    Camera* cam = AddCamera({0, 2, -12});
    Camera* other = AddCamera({20, 2, -12}, "Untagged");
    Light* sun = AddSun({60, 20, 0}, true);
    Material* lit = MakeMaterial("lit", Color::white());
    Material* glass = MakeMaterial("transparent", {1, 1, 1, 0.4f});
    std::vector<MeshRenderer*> boxes;
    // Indices 0, 4 and 8 are glass and the other nine are lit, so both the opaque and the blended
    // lists start out filled.
    for (int i = 0; i < 12; ++i) boxes.push_back(AddBox({static_cast<float>(i) - 6, 0, 0}, i % 4 ? lit : glass));
    MeshRenderer* far = AddBox({20, 0, 0}, lit, {1, 1, 1}, "sphere");
    auto* fx = engine->CreateObject("Fx")->AddComponent<ParticleEffect>();
    fx->playOnAwake = false;
    fx->burst = 40;
    fx->additive = false;
    fx->Play();
    auto* line = engine->CreateObject("Line")->AddComponent<LineStrip>();
    line->points = {{0, 3, 0}, {2, 3, 0}, {4, 4, 0}};
    auto* outline = boxes[1]->Owner().AddComponent<Outline>();
    auto* post = cam->Owner().AddComponent<PostEffects>();
    post->saturation = -50;

    FramePlan kept;
    // A step changes the scene and returns the camera to plan for. Steps build on one another, so
    // they cannot be reordered freely: the last one, for instance, relies on the even boxes being
    // gone already.
    struct Step {
        const char* what;
        std::function<Camera*()> change;
    };
    const Step steps[] = {
        {"first build", [&] { return cam; }},
        {"the same frame again", [&] { return cam; }},
        {"half the boxes and the outline destroyed",
         [&] {
             // Takes out all the glass boxes along with some lit ones, which empties the blended
             // list. The even entries of boxes dangle from here on and must not be used again.
             for (int i = 0; i < 12; i += 2) DestroyNow(&boxes[i]->Owner());
             // Destroys the component alone; box 1 stays and must now be planned without an
             // outline.
             DestroyNow(outline);
             return cam;
         }},
        {"a material turned from lit to dissolve",
         [&] {
             // Box 3 gets its own material copy, so it alone moves to a dissolve batch while the
             // other lit boxes stay where they were.
             boxes[3]->Material()->SetShader("dissolve");
             boxes[3]->Material()->SetFloat("_Dissolve", 0.3f);
             return cam;
         }},
        {"particles gone, line grown",
         [&] {
             fx->Clear();
             line->points.push_back({5, 2, 0});
             return cam;
         }},
        {"camera retargeted to a small offscreen picture",
         [&] {
             // Static, because the camera keeps pointing at the target after this lambda returns,
             // until the last step clears the pointer.
             static RenderTarget target(40, 30);
             cam->targetTexture = &target;
             cam->GetTransform().LookAt({20, 0, 0});
             return cam;
         }},
        {"the plan handed to another camera", [&] { return other; }},
        {"sun off, far sphere gone", [&] {
             sun->SetEnabled(false);
             DestroyNow(&far->Owner());
             return other;
         }},
        {"back to the first camera, everything gone but the line",
         [&] {
             // Touches just the odd entries, the ones still alive.
             for (int i = 1; i < 12; i += 2) DestroyNow(&boxes[i]->Owner());
             cam->targetTexture = nullptr;
             return cam;
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The change has to run before the comparison, so that the kept plan is rebuilt over
        // content from the previous step.
        Camera* c = step.change();
        EXPECT_TRUE(ReusedMatchesFresh(*c, kept));
    }
    // These checks look at the kept plan directly, since two plans that were wrong in the same way
    // would still agree with each other.
    EXPECT_TRUE(kept.opaque.empty());
    EXPECT_TRUE(kept.alphaParticles.empty());
    EXPECT_FALSE(kept.alphaEffects.empty());
}

// Compares buffer addresses across builds of an unchanged scene. Equal addresses mean that the
// vectors were emptied and refilled in place, not freed and allocated again.
TEST_F(Planning, ARebuiltPlanKeepsItsBuffersInsteadOfAllocatingAfresh) {
    Camera* cam = AddCamera({0, 2, -12});
    AddSun({60, 20, 0}, true);
    Material* m = MakeMaterial("lit", Color::white());
    for (int i = 0; i < 30; ++i) AddBox({static_cast<float>(i % 6) - 3, 0, static_cast<float>(i / 6)}, m);
    auto* fx = engine->CreateObject("Fx")->AddComponent<ParticleEffect>();
    fx->playOnAwake = false;
    // The cap is raised together with the burst, otherwise fewer than 300 particles might be
    // emitted.
    fx->maxParticles = 300;
    fx->burst = 300;
    fx->Play();
    FramePlan kept;
    FramePlanner::Build(*cam, kept);
    ASSERT_EQ(kept.additiveParticles.size(), 300u);
    ASSERT_EQ(kept.opaque.size(), 1u);
    // Taken after the first build, which is the one allowed to allocate. The pointers are only
    // compared, never read through.
    const void* particles = kept.additiveParticles.data();
    const void* instances = kept.opaque[0].instances.data();
    const void* casters = kept.shadowCasters[0].instances.data();
    for (int frame = 0; frame < 3; ++frame) {
        FramePlanner::Build(*cam, kept);
        EXPECT_EQ(kept.additiveParticles.data(), particles);
        EXPECT_EQ(kept.opaque[0].instances.data(), instances);
        EXPECT_EQ(kept.shadowCasters[0].instances.data(), casters);
    }
    EXPECT_EQ(Instances(kept.opaque), 30u);
}

TEST_F(Planning, TheModuleKeepsOnePlanPerCameraAndDropsADestroyedCamerasPlan) {
    engine->AddModule(RenderModule::Headless());
    RenderModule* r = RenderModule::Get();
    Material* m = MakeMaterial("lit", Color::white());
    AddBox({0, 0, 0}, m);
    AddBox({30, 0, 0}, m);
    Camera* first = AddCamera({0, 0, -5});
    engine->Frame(1.0f / 60.0f);
    // This pointer is held across the frames below, so plans must stay at the same address while
    // cameras come and go.
    const FramePlan* kept = r->PlanOf(first);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(Instances(kept->opaque), 1u);

    // A camera added later gets its own plan; the first keeps its plan object.
    Camera* second = AddCamera({30, 0, -5}, "Untagged");
    // The new box is in the second camera's view only, so that camera has two instances and the
    // first still has one; the module's total of 3 is their sum.
    AddBox({30, 1, 0}, m);
    engine->Frame(1.0f / 60.0f);
    EXPECT_EQ(r->PlanOf(first), kept);
    ASSERT_NE(r->PlanOf(second), nullptr);
    EXPECT_NE(r->PlanOf(second), kept);
    EXPECT_EQ(kept->camera, first);
    EXPECT_EQ(Instances(kept->opaque), 1u);
    EXPECT_EQ(Instances(r->PlanOf(second)->opaque), 2u);
    EXPECT_EQ(r->Stats().instances, 3);

    // Retargeted: the same plan follows the new view and size.
    RenderTarget target(50, 40);
    first->targetTexture = &target;
    first->GetTransform().SetPosition({30, 0, -5});
    engine->Frame(1.0f / 60.0f);
    // Read through the pointer from the first frame, which shows that the existing plan was
    // refilled and not replaced.
    EXPECT_EQ(kept->width, 50);
    EXPECT_EQ(Instances(kept->opaque), 2u);
    // The target is a local of this test while the camera lives on in the engine, so the camera
    // must let go of it first.
    first->targetTexture = nullptr;

    // Destroyed: its plan goes with it (the component is freed at the end of
    // the frame); the other camera's stays.
    const Camera* gone = second;
    DestroyNow(&second->Owner());
    engine->Frame(1.0f / 60.0f);
    // The old address serves purely as a lookup key here; the camera behind it no longer exists.
    EXPECT_EQ(r->PlanOf(gone), nullptr);
    EXPECT_EQ(r->PlanOf(first), kept);
    EXPECT_EQ(r->Stats().cameras, 1);
    // The first camera now stands at x 30 and sees the two boxes there. The destroyed camera adds
    // nothing to the totals.
    EXPECT_EQ(r->Stats().instances, 2);
}

TEST_F(Planning, CharactersOfPrimitivePartsBatchAcrossCharacters) {
    Camera* cam = AddCamera({0, 10, -40});
    Material* skin = MakeMaterial("lit", {1, 0.8f, 0.6f, 1});
    Material* cloth = MakeMaterial("lit", {0.2f, 0.3f, 0.8f, 1});
    for (int c = 0; c < 10; ++c) {
        SceneObject* body = engine->CreateObject("Npc");
        body->GetTransform().SetPosition({static_cast<float>(c) * 2 - 10, 0, 0});
        auto* r = body->AddComponent<SkinnedMeshRenderer>();
        r->SetSharedMaterials({skin, cloth});
        // Multiples of three are spheres and the parity picks the material slot, so all four pairs
        // of mesh and material occur in each body.
        for (int part = 0; part < 15; ++part)
            r->AddPart(BuiltinMesh(part % 3 == 0 ? "sphere" : "box"), nullptr, {0, part * 0.1f, 0}, {}, {0.3f, 0.3f, 0.3f},
                       part % 2);
        MultiplyMaterialColors(*r, c % 2 ? Color::red() : Color::green());  // team colours
    }
    FramePlan p = Plan(*cam);
    // Ten characters of 15 parts each. The team tints differ between characters but, being per
    // instance, must not add batches.
    EXPECT_EQ(Instances(p.opaque), 150u);
    EXPECT_LE(p.opaque.size(), 4u);  // {box, sphere} x {skin, cloth}
}

}  // namespace

/*
 * Checks the humanoid rig, the body that rides on it, and the set-ups and templates that put them
 * to use. The first tests build rigs in code and inspect their bones; the later ones load from the
 * assets folder, drive characters through parameters and frames, and read back states and
 * positions. That folder is looked up under SANDBOX_SOURCE, or under the working directory if the
 * variable is unset. Tests that make a body register the render types first, since its parts live
 * in a skinned mesh renderer.
 */
#include <algorithm>

#include "AnimFixture.h"
#include "platform/anim/CharacterBody.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/Template.h"

TEST_F(AnimFixture, BuiltRigHasEveryBoneInHumanProportions) {
    struct Case {
        float height;
    } cases[] = {{1.8f}, {1.2f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.height);
        SceneObject* o = engine->CreateObject("Person");
        // Off the origin, so the left and right checks against x = 3 also show that the bones
        // follow their object.
        o->GetTransform().SetPosition({3, 0, 0});
        HumanoidRig& rig = o->AddComponent<HumanoidRig>()->Build(k.height);
        for (int i = 0; i < kHumanBoneCount; ++i) {
            auto b = static_cast<HumanBone>(i);
            Transform* t = rig.GetBoneTransform(b);
            // Fatal, because the pointer is dereferenced in the next check.
            ASSERT_NE(t, nullptr) << HumanBoneName(b);
            // The names matter beyond display: a rig that was not built itself finds its bones by
            // them.
            EXPECT_EQ(t->Owner().name, HumanBoneName(b));
            if (auto p = HumanBoneParent(b)) {
                EXPECT_EQ(t->Parent(), rig.GetBoneTransform(*p));
            }
        }
        auto y = [&](HumanBone b) { return rig.GetBoneTransform(b)->Position().y; };
        // The limits are fractions of the height, so one set of checks serves both cases: hips at
        // 0.954 for 1.8 and at 0.636 for 1.2.
        EXPECT_NEAR(y(HumanBone::Hips), 0.53f * k.height, 0.01f);
        EXPECT_LT(y(HumanBone::LeftFoot), 0.05f * k.height);
        EXPECT_GT(y(HumanBone::Head), 0.85f * k.height);
        EXPECT_LT(y(HumanBone::Head), 0.95f * k.height);
        // Left is -x, right +x; hands hang below the hips' height.
        EXPECT_LT(rig.GetBoneTransform(HumanBone::LeftHand)->Position().x, 3.0f);
        EXPECT_GT(rig.GetBoneTransform(HumanBone::RightHand)->Position().x, 3.0f);
        EXPECT_LT(y(HumanBone::RightHand), y(HumanBone::Hips));
    }
}

TEST_F(AnimFixture, RigFindsItsBonesByNameAndDressesThem) {
    RegisterRenderTypes();
    SceneObject* o = engine->CreateObject("Person");
    o->AddComponent<HumanoidRig>()->Build(1.8f);
    // A second rig on a copy of the hierarchy finds the same bones by name.
    SceneObject* other = engine->CreateObject("Other");
    Transform* hips = o->GetComponent<HumanoidRig>()->GetBoneTransform(HumanBone::Hips);
    // This moves the hips, and the bones below them, from the first object to the second. Build is
    // not called on the second rig, so it has to find them there by name.
    hips->SetParent(&other->GetTransform(), false);
    auto* found = other->AddComponent<HumanoidRig>();
    EXPECT_TRUE(found->HasBones());
    EXPECT_EQ(found->GetBoneTransform(HumanBone::RightHand)->Owner().name, "RightHand");

    auto* body = other->AddComponent<CharacterBody>();
    SkinnedMeshRenderer* r = body->Renderer();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->MaterialCount(), 4);
    EXPECT_GT(r->parts.size(), 20u);
    // Every part rides on a bone of the rig.
    for (auto& p : r->parts) ASSERT_TRUE(p.bone.Get());
    // Material 1 is the one that takes the shirt colour.
    EXPECT_EQ(r->Materials()[1]->GetColor("_BaseColor"), body->shirt);
}

TEST_F(AnimFixture, ShippedSetUpsLoadWithTheParametersTheGameUses) {
    const char* src = std::getenv("SANDBOX_SOURCE");
    AssetStore store(std::string(src ? src : ".") + "/assets");
    struct Case {
        const char* id;
        std::vector<std::string> params;
    } cases[] = {
        {"anim/npc", {"Speed", "AngularSpeed", "H", "V", "speedMultiplier", "Strafe", "Aim", "Crouch", "Weapon",
                      "ChangeWeapon", "Hit", "Shooting", "Punch", "Reload"}},
        {"anim/player", {"Speed", "speedMultiplier", "H", "V", "Jump", "Grounded", "Aim", "BlockedAim", "Cover",
                         "Weapon", "ChangeWeapon", "Shooting", "Reload", "Injection"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        auto* setup = store.Load<AnimatorSetup>(k.id);
        ASSERT_NE(setup, nullptr);
        AnimationController* c = Character(setup);
        for (auto& p : k.params) EXPECT_TRUE(c->HasParameter(p)) << p;
        // One frame without any input must leave the base layer in its resting state.
        Frame();
        EXPECT_TRUE(c->GetCurrentState(0).IsName("Locomotion"));
    }
    // The body's hit reaction: layer 3, idle state "No hit", and a hit plays once.
    AnimationController* npc = Character(store.Load<AnimatorSetup>("anim/npc"));
    Frame();
    EXPECT_TRUE(npc->GetCurrentState(3).IsName("No hit"));
    npc->SetTrigger("Hit");
    engine->Advance(0.2f);
    EXPECT_TRUE(npc->GetCurrentState(3).IsName("Hit"));
    // By 1.2 s after the trigger the reaction has to be played and faded out. A trigger that was
    // not consumed would have started it again.
    engine->Advance(1.0f);
    EXPECT_TRUE(npc->GetCurrentState(3).IsName("No hit"));
    EXPECT_FALSE(npc->IsInTransition(3));
    // The reload ends itself through its event.
    auto* counter = npc->Owner().AddComponent<MessageCounter>();
    // The weapon is chosen before the reload, and layer 1 has to come back to the guard pose for
    // that weapon once the reload is over.
    npc->SetInteger("Weapon", 2);
    npc->SetTrigger("Reload");
    engine->Advance(3.0f);
    EXPECT_EQ(counter->Count("EndReloadWeapon"), 1);
    EXPECT_TRUE(npc->GetCurrentState(1).IsName("GuardLong"));
    npc->SetBool("Aim", true);
    engine->Advance(0.5f);
    EXPECT_TRUE(npc->GetCurrentState(1).IsName("AimLong"));
    // Covers everything above: a parameter name the set-up doesn't know, for one, would have
    // logged a warning.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(AnimFixture, CharacterTemplateLoadsAndEveryCopyAnimatesOnItsOwn) {
    RegisterRenderTypes();
    const char* src = std::getenv("SANDBOX_SOURCE");
    EngineOptions o;
    o.assetsRoot = std::string(src ? src : ".") + "/assets";
    // The old engine goes first, because make_unique would otherwise construct the new one while
    // the old still exists. The animation module went with it and is added again.
    engine.reset();
    engine = std::make_unique<Engine>(o);
    engine->AddModule(std::make_unique<AnimationSystem>());
    // The body is listed before the rig: it still finds (or makes) the bones.
    auto j = nlohmann::json::parse(R"({"name": "Npc", "components": [
        {"type": "CharacterBody", "shirt": [0.9, 0.1, 0.1, 1]},
        {"type": "HumanoidRig", "height": 1.7},
        {"type": "AnimationController", "setup": "anim/npc", "applyRootMotion": true}]})");
    Template t;
    // The set-up is given by its id, "anim/npc", which is why the new engine needs the assets
    // root.
    SceneLoader::BuildTemplate(t, j, "test template", engine->Assets());
    SceneObject* a = Instantiate(&t, Vector3{0, 0, 0}, Quaternion::identity());
    SceneObject* b = Instantiate(&t, Vector3{3, 0, 0}, Quaternion::identity());
    ASSERT_TRUE(a && b);
    auto* ca = a->GetComponent<AnimationController>();
    auto* cb = b->GetComponent<AnimationController>();
    ASSERT_NE(ca->GetBoneTransform(HumanBone::Head), nullptr);
    // Each copy must have a skeleton of its own, or animating one would move the other.
    EXPECT_NE(ca->GetBoneTransform(HumanBone::Head), cb->GetBoneTransform(HumanBone::Head));
    // 0.53 * 1.7 = 0.901, so the height in the JSON reaches the rig even though the body comes
    // before it.
    EXPECT_NEAR(a->GetComponent<HumanoidRig>()->GetBoneTransform(HumanBone::Hips)->Position().y, 0.53f * 1.7f, 0.01f);
    EXPECT_GT(a->GetComponent<SkinnedMeshRenderer>()->parts.size(), 20u);
    // Only the first copy gets a speed; the second shares the set-up but must keep its own
    // parameter values.
    ca->SetFloat("Speed", 1.5f);
    Frame();
    engine->Advance(1.0f);
    EXPECT_GT(a->GetTransform().Position().z, 1.0f);  // walked off, forward
    EXPECT_EQ(b->GetTransform().Position(), (Vector3{3, 0, 0}));  // its copy stood still
    EXPECT_TRUE(cb->GetCurrentState(3).IsName("No hit"));
}

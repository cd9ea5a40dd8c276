// Baking from a scene's own objects: static colliders and marked render
// meshes count, bodies and triggers do not, and the scene settings shape it.
#include <nlohmann/json.hpp>

#include "NavFixture.h"
#include "platform/nav/NavSurface.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"

class SceneBakeTest : public NavFixture {
protected:
    void SetUp() override {
        NavFixture::SetUp();
        RegisterPhysicsTypes();
        Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    }
    SceneObject* Box(const std::string& name, Vector3 pos, Vector3 size) {
        SceneObject* o = engine->CreateObject(name);
        o->GetTransform().SetPosition(pos);
        o->AddComponent<BoxCollider>()->SetSize(size);
        return o;
    }
    // Path length from one side of the middle to the other: 8 when nothing
    // stands across z = 0 between x = -5 and 5.
    float CrossingLength() {
        NavPath p;
        if (!NavMesh::CalculatePath({0, 0, -4}, {0, 0, 4}, p) || p.status != NavPathStatus::Complete) return -1;
        return p.Length();
    }
};

TEST_F(SceneBakeTest, StaticCollidersBlockWhileBodiesAndTriggersDoNot) {
    struct Case {
        const char* what;
        void (*make)(SceneObject& wall);
        bool blocks;
    } cases[] = {
        {"static wall", [](SceneObject&) {}, true},
        {"wall with a body", [](SceneObject& w) { w.AddComponent<PhysicsBody>()->SetKinematic(true); }, false},
        {"trigger wall", [](SceneObject& w) { w.GetComponent<BoxCollider>()->SetTrigger(true); }, false},
        {"switched-off wall", [](SceneObject& w) { w.GetComponent<BoxCollider>()->SetEnabled(false); }, false},
        {"inactive wall", [](SceneObject& w) { w.SetActive(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* wall = Box("Wall", {0, 1, 0}, {10, 2, 0.4f});
        c.make(*wall);
        ASSERT_TRUE(nav->Bake());
        float len = CrossingLength();
        if (c.blocks) {
            EXPECT_GT(len, 12.0f);
        } else {
            EXPECT_NEAR(len, 8.0f, 0.2f);
        }
        engine->DestroyNow(wall);
    }
}

TEST_F(SceneBakeTest, SceneSettingsChooseTheAgentAndTheLayers) {
    // A wall from the floor's left edge to x = 5: the only ways across are past its end.
    SceneObject* wall = Box("Wall", {-2.5f, 1, 0}, {15, 2, 0.4f});
    wall->SetLayer(9);
    // A gap of 1.2 between the wall end and a pillar: open for a thin agent, shut for a wide one.
    Box("Pillar", {6.4f, 1, 0}, {0.4f, 2, 0.4f});
    ASSERT_TRUE(nav->Bake());
    EXPECT_LT(CrossingLength(), 14.5f);  // through the gap next to the wall end (about 13.8)
    engine->ActiveScene().SetSettings({{"navigation", {{"agentRadius", 0.7f}}}});
    ASSERT_TRUE(nav->Bake());
    EXPECT_GT(CrossingLength(), 15.5f);  // round the far side of the pillar (about 16.8)
    engine->ActiveScene().SetSettings({{"navigation", {{"walkableLayers", 0xFFFFFFFFu & ~(1u << 9)}}}});
    ASSERT_TRUE(nav->Bake());
    EXPECT_NEAR(CrossingLength(), 8.0f, 0.2f);
    engine->ActiveScene().SetSettings({{"navigation", {{"agentRadius", "wide"}}}});
    ASSERT_TRUE(nav->Bake());
    EXPECT_TRUE(log.Contains("agentRadius", LogLevel::Warning));
}

TEST_F(SceneBakeTest, MarkedRenderMeshesAreWalkable) {
    // A raised deck drawn but without a collider, reachable from the ground by a step.
    Mesh deck = MeshBuilder::Box({6, 0.3f, 6});
    auto make = [&](bool marked) {
        SceneObject* o = engine->CreateObject("Deck");
        o->GetTransform().SetPosition({14, 0.15f, 0});
        o->AddComponent<MeshRenderer>()->mesh = &deck;
        if (marked) o->AddComponent<NavSurface>();
        return o;
    };
    SceneObject* plain = make(false);
    ASSERT_TRUE(nav->Bake());
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({14, 0.3f, 0}, 0.5f, hit));
    engine->DestroyNow(plain);
    make(true);
    ASSERT_TRUE(nav->Bake());
    ASSERT_TRUE(NavMesh::SamplePosition({14, 0.3f, 0}, 0.5f, hit));
    EXPECT_NEAR(hit.position.y, 0.3f, 0.1f);
}

TEST_F(SceneBakeTest, AgentsFollowARebakeAndAnEmptySceneHasNoMesh) {
    ASSERT_TRUE(nav->Bake());
    NavAgent* a = Agent({-3, 0, -3});
    Frame();
    a->SetDestination({3, 0, 3});
    Frame();
    ASSERT_TRUE(nav->Bake());  // a new mesh: the agent re-places and re-plans
    engine->RunFrames(60 * 4);
    EXPECT_TRUE(Near(a->GetTransform().Position(), {3, 0, 3}, 0.3f));
    engine->ResetScene();
    EXPECT_FALSE(nav->Bake());
    EXPECT_FALSE(NavMesh::IsBaked());
}

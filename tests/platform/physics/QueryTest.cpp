// Ray casts, sweeps and overlaps: what they report, and how they honour
// layer masks, triggers, switched-off colliders and start overlaps.
#include "PhysicsFixture.h"

#include <algorithm>
#include <cmath>

class QueryTest : public PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        // A wall whose near face is x = 4.5, a pillar behind it at x = 8.
        wall = StaticBox("Wall", {5, 1, 0}, {1, 2, 6});
        pillar = StaticBox("Pillar", {8, 1, 0}, {1, 2, 1});
    }
    SceneObject* wall = nullptr;
    SceneObject* pillar = nullptr;
};

TEST_F(QueryTest, RaycastReportsTheNearestHit) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {2, 0, 0}, hit));  // direction need not be unit
    EXPECT_EQ(hit.Object(), wall);
    EXPECT_EQ(hit.body, nullptr);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_TRUE(Near(hit.point, {4.5f, 1, 0}, 1e-3f));
    EXPECT_TRUE(Near(hit.normal, {-1, 0, 0}, 1e-4f));
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit, 4.4f)) << "beyond the maximum distance";
    EXPECT_TRUE(Physics::Raycast(Ray({0, 1, 0}, {1, 0, 0}), hit, 4.6f));
}

TEST_F(QueryTest, RaycastAllIsOrderedByDistanceOnceEachCollider) {
    auto hits = Physics::RaycastAll({20, 1, 0}, {-1, 0, 0});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].Object(), pillar);
    EXPECT_EQ(hits[1].Object(), wall);
    EXPECT_NEAR(hits[0].distance, 11.5f, 1e-3f);
    EXPECT_NEAR(hits[1].distance, 14.5f, 1e-3f);
}

TEST_F(QueryTest, LayerMasksAndTheIgnoreRaycastLayer) {
    RaycastHit hit;
    wall->SetLayer(8);
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.Object(), wall) << "the default mask sees layer 8";
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit, 100, ~LayerMask::Only(8)));
    EXPECT_EQ(hit.Object(), pillar);
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit, 100, LayerMask::Only(3)));

    wall->SetLayer(2);  // "Ignore Raycast"
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.Object(), pillar);
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit, 100, LayerMask::Everything()));
    EXPECT_EQ(hit.Object(), wall);
}

TEST_F(QueryTest, EveryQueryHonoursTheTriggerChoice) {
    SceneObject* zone = StaticBox("Zone", {2, 1, 0}, {1, 2, 1});
    zone->GetComponent<BoxCollider>()->SetTrigger(true);
    RaycastHit hit;
    struct Case { const char* query; std::function<SceneObject*(QueryTriggers)> run; };
    const Case cases[] = {
        {"Raycast", [&](QueryTriggers t) { return Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit, 100, LayerMask::DefaultQuery(), t) ? hit.Object() : nullptr; }},
        {"SphereCast", [&](QueryTriggers t) { return Physics::SphereCast({0, 1, 0}, 0.3f, {1, 0, 0}, hit, 100, LayerMask::DefaultQuery(), t) ? hit.Object() : nullptr; }},
        {"BoxCast", [&](QueryTriggers t) { return Physics::BoxCast({0, 1, 0}, {0.3f, 0.3f, 0.3f}, {1, 0, 0}, hit, Quaternion::identity(), 100, LayerMask::DefaultQuery(), t) ? hit.Object() : nullptr; }},
        {"OverlapSphere", [&](QueryTriggers t) {
             auto found = Physics::OverlapSphere({2, 1, 0}, 0.2f, LayerMask::DefaultQuery(), t);
             return found.empty() ? nullptr : &found[0]->Owner(); }},
    };
    for (const Case& c : cases) {
        SceneObject* ignored = c.run(QueryTriggers::Ignore);
        SceneObject* collided = c.run(QueryTriggers::Collide);
        EXPECT_NE(ignored, zone) << c.query;
        EXPECT_EQ(collided, zone) << c.query;
    }
}

TEST_F(QueryTest, SwitchedOffCollidersAreNeverFound) {
    auto* box = wall->GetComponent<BoxCollider>();
    box->SetEnabled(false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.Object(), pillar);
    EXPECT_TRUE(Physics::OverlapSphere({5, 1, 0}, 0.5f).empty());
    EXPECT_FALSE(Physics::CheckSphere({5, 1, 0}, 0.5f));
    EXPECT_EQ(box->WorldBounds().size(), Vector3()) << "no bounds while off";
    box->SetEnabled(true);
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.Object(), wall);
    wall->SetActive(false);
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.Object(), pillar);
}

TEST_F(QueryTest, RayStartingInsideAColliderDoesNotSeeIt) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({5, 1, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.Object(), pillar);
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    // Round shapes, static and on a body, from their centre and just inside their skin.
    SceneObject* ball = engine->CreateObject("Ball");
    ball->GetTransform().SetPosition({0, 1, -10});
    ball->AddComponent<SphereCollider>();
    PhysicsBody* pill = Ball("Pill", {0, 1, -20});
    pill->SetKinematic(true);
    engine->DestroyNow(pill->GetComponent<SphereCollider>());
    pill->Owner().AddComponent<CapsuleCollider>();
    for (Vector3 origin : {Vector3(0, 1, -10), Vector3(0.49f, 1, -10), Vector3(0, 1, -20), Vector3(0.49f, 1, -20)}) {
        ASSERT_TRUE(Physics::Raycast(origin, Vector3::down(), hit)) << origin.x << ", " << origin.z;
        EXPECT_EQ(hit.Object(), ground) << origin.x << ", " << origin.z;
        EXPECT_NEAR(hit.distance, 1.0f, 1e-3f);
    }

    // The same for a closed static triangle mesh: its inner faces do not stop the ray.
    SceneObject* hut = engine->CreateObject("Hut");
    hut->GetTransform().SetPosition({0, 1, 20});
    std::vector<Vector3> v;
    std::vector<int> idx;
    hut->AddComponent<BoxCollider>()->AppendWorldTriangles(v, idx);  // borrow a box's surface
    for (Vector3& p : v) p -= Vector3(0, 1, 20);
    engine->DestroyNow(hut->GetComponent<BoxCollider>());
    ASSERT_TRUE(hut->AddComponent<MeshCollider>()->SetMesh(v, idx));
    ASSERT_TRUE(Physics::Raycast({0, 1, 15}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f) << "the mesh's outer face";
    EXPECT_FALSE(Physics::Raycast({0, 1, 20}, {0, 0, 1}, hit, 10.0f)) << "from inside the mesh";
}

TEST_F(QueryTest, SphereCastIgnoresWhatItStartsIn) {
    RaycastHit hit;
    // Resting on the ground (overlapping it a little): the ground is not hit.
    EXPECT_FALSE(Physics::SphereCast({0, 0.45f, 0}, 0.5f, Vector3::down(), hit, 1.0f));
    // From above, it is, where the sphere first touches.
    ASSERT_TRUE(Physics::SphereCast({0, 2, 0}, 0.5f, Vector3::down(), hit, 5.0f));
    EXPECT_EQ(hit.Object(), ground);
    EXPECT_NEAR(hit.distance, 1.5f, 0.01f);
    EXPECT_NEAR(hit.point.y, 0.0f, 0.01f);
    EXPECT_TRUE(Near(hit.normal, {0, 1, 0}, 1e-3f));
    // Starting inside the wall, it finds the pillar behind.
    ASSERT_TRUE(Physics::SphereCast({5, 1, 0}, 0.2f, {1, 0, 0}, hit));
    EXPECT_EQ(hit.Object(), pillar);
}

TEST_F(QueryTest, BoxSweepStopsWhereTheBoxFirstTouchesTheWall) {
    struct Case { const char* name; Quaternion rotation; float expected; };
    const Case cases[] = {
        {"axis-aligned", Quaternion::identity(), 4.0f},
        {"turned 45 degrees", Quaternion::Euler(0, 45, 0), 4.5f - std::sqrt(0.5f)},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::BoxCast({0, 1, 0}, {0.5f, 0.5f, 0.5f}, {1, 0, 0}, hit, c.rotation, 10.0f)) << c.name;
        EXPECT_EQ(hit.Object(), wall) << c.name;
        EXPECT_NEAR(hit.distance, c.expected, 0.01f) << c.name;
        EXPECT_NEAR(hit.point.x, 4.5f, 0.01f) << c.name;
        EXPECT_TRUE(Near(hit.normal, {-1, 0, 0}, 1e-3f)) << c.name;
    }
    RaycastHit hit;
    EXPECT_FALSE(Physics::BoxCast({0, 1, 0}, {0.5f, 0.5f, 0.5f}, {1, 0, 0}, hit, Quaternion::identity(), 3.9f));
    auto all = Physics::BoxCastAll({0, 1, 0}, {0.4f, 0.4f, 0.4f}, {1, 0, 0}, Quaternion::identity(), 20.0f);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].Object(), wall);
    EXPECT_EQ(all[1].Object(), pillar);
}

TEST_F(QueryTest, OverlapSphereFindsEachTouchingColliderOnce) {
    PhysicsBody* crate = DynamicBox("Crate", {0, 3, -3});
    crate->SetUseGravity(false);
    SceneObject* lid = engine->CreateObject("Lid", &crate->Owner());
    lid->GetTransform().SetLocalPosition({0, 1, 0});
    auto* lidBox = lid->AddComponent<BoxCollider>();
    auto found = Physics::OverlapSphere({0, 3.5f, -3}, 0.6f);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NE(std::find(found.begin(), found.end(), lidBox), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), crate->GetComponent<BoxCollider>()), found.end());

    EXPECT_TRUE(Physics::CheckSphere({0, 3.5f, -3}, 0.6f));
    EXPECT_FALSE(Physics::CheckSphere({0, 3.5f, -3}, 0.6f, ~LayerMask::Only(0)));
    EXPECT_FALSE(Physics::CheckSphere({0, 10, -3}, 1.0f));
    // Radius 6 around the wall reaches the ground, the wall, the pillar and
    // both parts of the crate (5.4 and 5.7 away).
    EXPECT_EQ(Physics::OverlapSphere({5, 1, 0}, 6.0f).size(), 5u);
    EXPECT_EQ(Physics::OverlapSphere({5, 1, 0}, 5.5f).size(), 4u);
}

TEST_F(QueryTest, ScaleChangesReshapeStaticCollidersAtTheNextStep) {
    Step();
    wall->GetTransform().SetLocalScale({3, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f) << "queries see a new scale from the next step on";
    Step();
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit));
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
    EXPECT_TRUE(Near(wall->GetComponent<BoxCollider>()->WorldBounds().size(), {3, 2, 6}, 1e-4f));
}

TEST_F(QueryTest, BadQueriesFindNothing) {
    RaycastHit hit;
    const float nan = std::nanf("");
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 0}, hit));
    EXPECT_FALSE(Physics::Raycast({nan, 1, 0}, {1, 0, 0}, hit));
    EXPECT_FALSE(Physics::SphereCast({0, 1, 0}, -1.0f, {1, 0, 0}, hit));
    EXPECT_FALSE(Physics::BoxCast({0, 1, 0}, {0, 1, 1}, {1, 0, 0}, hit));
    EXPECT_FALSE(Physics::BoxCast({0, 1, 0}, {1, 1, 1}, {1, 0, 0}, hit, Quaternion(0, 0, 0, 0)));
    EXPECT_TRUE(Physics::OverlapSphere({5, 1, 0}, 0.0f).empty());
    EXPECT_TRUE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit, Mathf::Infinity)) << "infinite reach is the longest cast";
}

TEST(QueryWithoutWorld, FindsNothing) {
    EngineOptions o;
    Engine engine(o);
    SceneObject* box = engine.CreateObject("Box");
    box->AddComponent<BoxCollider>();
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, Vector3::down(), hit));
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 2.0f).empty());
    engine.RunFrames(3);
}

TEST(QueryWorldAddedLate, AdoptsCollidersAlreadyInTheScene) {
    Engine engine{EngineOptions{}};
    SceneObject* box = engine.CreateObject("Box");
    box->AddComponent<BoxCollider>();
    engine.AddModule(std::make_unique<PhysicsWorld>());
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down(), hit));
    EXPECT_EQ(hit.Object(), box);
}

TEST_F(QueryTest, MovedTransformsReachQueriesAtTheNextStepOrOnRequest) {
    Step();
    wall->GetTransform().SetPosition({3, 1, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    Physics::SyncTransforms();
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    wall->GetTransform().SetPosition({2, 1, 0});
    Step();
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit));
    EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);
}

TEST_F(QueryTest, ResizedCollidersReachQueriesAtOnce) {
    PhysicsBody* crate = DynamicBox("Crate", {0, 5, -5});
    crate->SetUseGravity(false);
    Step();
    wall->GetComponent<BoxCollider>()->SetSize({3, 2, 6});
    crate->GetComponent<BoxCollider>()->SetSize({4, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit));
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f) << "static wall";
    ASSERT_TRUE(Physics::Raycast({1.8f, 10, -5}, Vector3::down(), hit));
    EXPECT_EQ(hit.body, crate) << "body part";
}

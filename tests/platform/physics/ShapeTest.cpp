// Collider surfaces for the navigation baker, world bounds, and meshes in the world.
#include "PhysicsFixture.h"

#include <cmath>

namespace {

// Every triangle faces away from `inside` and has area.
void ExpectOutwardTriangles(const std::vector<Vector3>& v, const std::vector<int>& idx, Vector3 inside,
                            const char* what) {
    // A failed ASSERT returns only from this helper, so the calling test carries on with its next
    // shape. The check also keeps the idx[i + 2] read below within the array.
    ASSERT_EQ(idx.size() % 3, 0u) << what;
    for (size_t i = 0; i < idx.size(); i += 3) {
        Vector3 a = v[idx[i]], b = v[idx[i + 1]], c = v[idx[i + 2]];
        // The length of the cross product is twice the triangle's area, and its direction follows
        // from the winding a, b, c. A collapsed triangle gives a length near zero and fails the
        // first check.
        Vector3 n = Vector3::Cross(b - a, c - a);
        EXPECT_GT(n.Magnitude(), 1e-6f) << what << " triangle " << i / 3;
        // Compares the normal with the direction from the inside point to the triangle's centroid.
        // This holds for convex shapes around that point; a correct dented shape could fail it.
        EXPECT_GT(Vector3::Dot(n, (a + b + c) / 3.0f - inside), 0.0f) << what << " triangle " << i / 3 << " faces in";
    }
}

}  // namespace

using ShapeTest = PhysicsFixture;

TEST_F(ShapeTest, WorldTrianglesFollowTheTransformAndFaceOutwards) {
    SceneObject* o = engine->CreateObject("Prop");
    o->GetTransform().SetPosition({10, 2, 0});
    o->GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));
    o->GetTransform().SetLocalScale({2, 1, 1});
    auto* box = o->AddComponent<BoxCollider>();
    box->SetCenter({0, 1, 0});
    auto* capsule = o->AddComponent<CapsuleCollider>();
    capsule->SetDirection(0);
    auto* sphere = o->AddComponent<SphereCollider>();
    Vector3 inside(10, 2, 0);
    struct Case { const char* what; Collider* c; Vector3 centre; size_t triangles; };
    // The box centre is the local (0, 1, 0) added to the position (10, 2, 0); the turn about y and
    // the y scale of 1 leave it unchanged, giving (10, 3, 0). Twelve triangles are two for each of
    // six faces, and 0 means the count is not checked.
    const Case cases[] = {{"box", box, {10, 3, 0}, 12}, {"capsule", capsule, inside, 0}, {"sphere", sphere, inside, 0}};
    for (const Case& c : cases) {
        std::vector<Vector3> v{{99, 99, 99}};  // something already there
        std::vector<int> idx{0, 0, 0};
        c.c->AppendWorldTriangles(v, idx);
        EXPECT_EQ(idx[3] >= 1, true) << c.what << ": indices continue after what was there";
        std::vector<Vector3> mine(v.begin() + 1, v.end());
        std::vector<int> mineIdx;
        // Skips the three seeded indices and subtracts the one seeded vertex, so the rest index
        // into mine. An appended index of 1 becomes 0.
        for (size_t i = 3; i < idx.size(); ++i) mineIdx.push_back(idx[i] - 1);
        if (c.triangles) {
            EXPECT_EQ(mineIdx.size() / 3, c.triangles) << c.what;
        }
        ExpectOutwardTriangles(mine, mineIdx, c.centre, c.what);
    }
    // The box is 2 wide along local x, which the turn maps onto world -z.
    Bounds b = box->WorldBounds();
    EXPECT_TRUE(Near(b.center, {10, 3, 0}, 1e-4f));
    // Bounds that ignored the turn would come out as (2, 1, 1).
    EXPECT_TRUE(Near(b.size(), {1, 1, 2}, 1e-4f));
}

TEST_F(ShapeTest, BoxLandsOnAStaticTriangleMeshFloor) {
    // With the fixture's ground off, only the mesh can stop the crate or the ray.
    ground->SetActive(false);
    SceneObject* floor = engine->CreateObject("Floor");
    auto* mesh = floor->AddComponent<MeshCollider>();
    // The winding makes both triangles face up: for 0, 2, 1 the edges (10, 0, 10) and (10, 0, 0)
    // have the cross product (0, 100, 0).
    ASSERT_TRUE(mesh->SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2}));
    PhysicsBody* box = DynamicBox("Crate", {0, 2, 0});
    Seconds(2.0f);
    EXPECT_NEAR(box->GetTransform().Position().y, 0.5f, 0.05f);
    RaycastHit hit;
    // The ray goes down at x = 3, z = 3, clear of the crate resting around the origin, so the
    // floor is the first thing it meets.
    ASSERT_TRUE(Physics::Raycast({3, 5, 3}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider, mesh);
    EXPECT_TRUE(Near(hit.normal, {0, 1, 0}, 1e-4f));
}

TEST_F(ShapeTest, ConvexMeshBodyAndCapsuleBodyRestOnTheirShapes) {
    // A tetrahedron-topped block and a lying capsule.
    SceneObject* o = engine->CreateObject("Wedge");
    o->GetTransform().SetPosition({-3, 2, 0});
    auto* mesh = o->AddComponent<MeshCollider>();
    std::vector<Vector3> v{{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, 0.5f}, {-0.5f, -0.5f, 0.5f},
                           {0, 0.5f, 0}};
    // The first two triangles are the base at y = -0.5 and the other four are the sides, all wound
    // to face outwards. Resting on that base puts the object's origin at 0.5.
    ASSERT_TRUE(mesh->SetMesh(v, {0, 1, 2, 0, 2, 3, 0, 4, 1, 1, 4, 2, 2, 4, 3, 3, 4, 0}));
    o->AddComponent<PhysicsBody>();
    SceneObject* c = engine->CreateObject("Barrel");
    c->GetTransform().SetPosition({3, 2, 0});
    auto* cap = c->AddComponent<CapsuleCollider>();
    cap->SetDirection(2);
    cap->SetRadius(0.3f);
    cap->SetHeight(2.0f);
    // Frozen rotation keeps the capsule from tipping or rolling, so its resting height comes from
    // the radius of 0.3 alone.
    c->AddComponent<PhysicsBody>()->SetFreezeRotation(true, true, true);
    Seconds(2.5f);
    EXPECT_NEAR(o->GetTransform().Position().y, 0.5f, 0.05f) << "the pyramid sits on its base";
    EXPECT_NEAR(c->GetTransform().Position().y, 0.3f, 0.03f) << "the capsule lies on its side";
}

TEST_F(ShapeTest, MaterialBouncinessChangesAtRunTime) {
    PhysicsBody* ball = Ball("Ball", {0, 3, 0});
    auto* sphere = ball->GetComponent<SphereCollider>();
    sphere->SetMaterial({0.5f, 0.5f, 1.0f});
    // Ball and ground get the same bounciness, so the outcome does not hinge on how the two
    // materials are combined.
    ground->GetComponent<BoxCollider>()->SetMaterial({0.5f, 0.5f, 1.0f});
    float highestAfterBounce = 0;
    bool bounced = false;
    for (int i = 0; i < 150; ++i) {
        Step();
        // Heights count only once the ball has moved upwards; otherwise the starting height of 3
        // would already pass the check for more than 2.
        if (ball->Velocity().y > 0.5f) bounced = true;
        if (bounced) highestAfterBounce = std::max(highestAfterBounce, ball->GetTransform().Position().y);
    }
    EXPECT_GT(highestAfterBounce, 2.0f) << "a fully bouncy ball comes back up most of the way";
    sphere->SetMaterial({0.5f, 0.5f, 0.0f});
    ground->GetComponent<BoxCollider>()->SetMaterial({0.5f, 0.5f, 0.0f});
    ball->GetTransform().SetPosition({0, 3, 0});
    ball->SetVelocity({});
    // Gives the ball time to fall and land before measuring, since the drop from 3 would itself
    // exceed the 0.7 limit.
    Seconds(1.0f);
    float highest = 0;
    for (int i = 0; i < 100; ++i) {
        Step();
        highest = std::max(highest, ball->GetTransform().Position().y);
    }
    EXPECT_LT(highest, 0.7f) << "without bounciness it stays down";
}

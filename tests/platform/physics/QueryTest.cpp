// Ray casts, sweeps and overlaps: what they report, and how they honour
// layer masks, triggers, switched-off colliders and start overlaps.
#include "PhysicsFixture.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

// The two obstacles stand in line on the x axis, so a ray along +x at y = 1 meets the wall first
// and the pillar once the wall is out of play. Many tests here tell the two answers apart in this
// way.
class QueryTest : public PhysicsFixture {
protected:
    void SetUp() override {
        PhysicsFixture::SetUp();
        // A wall whose near face is x = 4.5, a pillar behind it at x = 8.
        wall = StaticBox("Wall", {5, 1, 0}, {1, 2, 6});
        // Its near face is at x = 7.5 and its far face at 8.5. The wall ends at 5.5, which leaves
        // a gap of 2 between them.
        pillar = StaticBox("Pillar", {8, 1, 0}, {1, 2, 1});
    }
    SceneObject* wall = nullptr;
    SceneObject* pillar = nullptr;
};

TEST_F(QueryTest, RaycastReportsTheNearestHit) {
    RaycastHit hit;
    // The distance must come back in world units whatever the direction's length: 4.5 here, not
    // the 2.25 that counting in multiples of (2, 0, 0) would give.
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {2, 0, 0}, hit));  // direction need not be unit
    EXPECT_EQ(hit.Object(), wall);
    // The wall has a collider but no PhysicsBody, so the hit names no body.
    EXPECT_EQ(hit.body, nullptr);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_TRUE(Near(hit.point, {4.5f, 1, 0}, 1e-3f));
    EXPECT_TRUE(Near(hit.normal, {-1, 0, 0}, 1e-4f));
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit, 4.4f)) << "beyond the maximum distance";
    EXPECT_TRUE(Physics::Raycast(Ray({0, 1, 0}, {1, 0, 0}), hit, 4.6f));
}

// Casting back from x = 20 reverses the order: the pillar's far face at 8.5 is 11.5 away and the
// wall's at 5.5 is 14.5 away. The ray runs at y = 1, above the ground, so these two are the whole
// list.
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
    // Nothing in the scene is on layer 3, so the ray passes through both obstacles.
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit, 100, LayerMask::Only(3)));

    wall->SetLayer(2);  // "Ignore Raycast"
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.Object(), pillar);
    // The default mask leaves out layer 2, and asking for every layer explicitly brings the wall
    // back.
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit, 100, LayerMask::Everything()));
    EXPECT_EQ(hit.Object(), wall);
}

TEST_F(QueryTest, EveryQueryHonoursTheTriggerChoice) {
    SceneObject* zone = StaticBox("Zone", {2, 1, 0}, {1, 2, 1});
    // The zone spans x from 1.5 to 2.5, in front of the wall. A query that collides with triggers
    // must therefore name the zone first, and one that ignores them must look past it.
    zone->GetComponent<BoxCollider>()->SetTrigger(true);
    RaycastHit hit;
    // Wraps each query so that the trigger choice is its one variable, with the found object or
    // null as the common answer. The wrappers share the hit declared above.
    struct Case { const char* query; std::function<SceneObject*(QueryTriggers)> run; };
    const Case cases[] = {
        {"Raycast", [&](QueryTriggers t) { return Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit, 100, LayerMask::DefaultQuery(), t) ? hit.Object() : nullptr; }},
        {"SphereCast", [&](QueryTriggers t) { return Physics::SphereCast({0, 1, 0}, 0.3f, {1, 0, 0}, hit, 100, LayerMask::DefaultQuery(), t) ? hit.Object() : nullptr; }},
        {"BoxCast", [&](QueryTriggers t) { return Physics::BoxCast({0, 1, 0}, {0.3f, 0.3f, 0.3f}, {1, 0, 0}, hit, Quaternion::identity(), 100, LayerMask::DefaultQuery(), t) ? hit.Object() : nullptr; }},
        {"OverlapSphere", [&](QueryTriggers t) {
             // The sphere lies wholly inside the zone and reaches nothing else, so ignoring
             // triggers gives an empty list and a null answer, where the casts go on to the wall.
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

// Switching the component off and deactivating the whole object are both tried. No step or sync
// runs in between, so each change must reach the very next query.
TEST_F(QueryTest, SwitchedOffCollidersAreNeverFound) {
    auto* box = wall->GetComponent<BoxCollider>();
    box->SetEnabled(false);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.Object(), pillar);
    // The sphere spans y from 0.5 to 1.5 and x from 4.5 to 5.5, clear of the ground and the
    // pillar. The wall is all it could find.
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
    // The origin is the wall's centre. The ray leaves through the wall unseen and meets the
    // pillar's face at 7.5, a distance of 2.5.
    ASSERT_TRUE(Physics::Raycast({5, 1, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.Object(), pillar);
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    // Round shapes, static and on a body, from their centre and just inside their skin.
    SceneObject* ball = engine->CreateObject("Ball");
    ball->GetTransform().SetPosition({0, 1, -10});
    ball->AddComponent<SphereCollider>();
    PhysicsBody* pill = Ball("Pill", {0, 1, -20});
    pill->SetKinematic(true);
    // Swaps the sphere that Ball made for a capsule while the body stays, so the capsule is tested
    // as part of a body.
    engine->DestroyNow(pill->GetComponent<SphereCollider>());
    pill->Owner().AddComponent<CapsuleCollider>();
    // The offset of 0.49 lies just inside the radius of 0.5. From each origin the ray must leave
    // the shape unseen and reach the ground one unit below.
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
    // The borrowed triangles are in world space and the mesh wants them relative to its object.
    // Taking away the position is enough because the hut is neither turned nor scaled.
    for (Vector3& p : v) p -= Vector3(0, 1, 20);
    // With the box gone, the mesh is the one collider left here to answer the rays.
    engine->DestroyNow(hut->GetComponent<BoxCollider>());
    ASSERT_TRUE(hut->AddComponent<MeshCollider>()->SetMesh(v, idx));
    // The hut's near face is at z = 19.5, so the ray from z = 15 travels 4.5.
    ASSERT_TRUE(Physics::Raycast({0, 1, 15}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f) << "the mesh's outer face";
    EXPECT_FALSE(Physics::Raycast({0, 1, 20}, {0, 0, 1}, hit, 10.0f)) << "from inside the mesh";
}

// Rays measure boxes, spheres and capsules themselves: a ray a millimetre
// past an edge or a rounded end misses, one a millimetre inside hits, at the
// surface's distance and with its outward normal, for turned colliders
// standing alone and riding on bodies alike.
TEST_F(QueryTest, RaysMeetTurnedBoxesSpheresAndCapsulesAtTheirSurface) {
    // Origins, directions and normals are written as if the shape were not turned, and check
    // applies the turn. A zero normal means the normal is not compared with a fixed value, as on
    // the rims, where a small error in position swings it widely.
    struct Case {
        const char* what;
        Vector3 origin;  // in the shape's turned frame, from its centre
        Vector3 direction;
        bool hits;
        float distance;
        Vector3 normal;  // in the shape's turned frame
    };
    // A 2 x 1 x 1 box, a sphere of radius 0.5, a capsule of radius 0.25 and
    // height 2 along x; each turned 30 degrees about y.
    const Case boxCases[] = {
        {"box face", {-5, 0, 0}, {1, 0, 0}, true, 4.0f, {-1, 0, 0}},
        {"box top, from above", {0.9f, 3, 0.4f}, {0, -1, 0}, true, 2.5f, {0, 1, 0}},
        {"just inside an edge", {-5, 0.499f, 0}, {1, 0, 0}, true, 4.0f, {-1, 0, 0}},
        {"just past an edge", {-5, 0.501f, 0}, {1, 0, 0}, false, 0, {}},
        {"slanting onto the end face", {-3, 2, 0}, Vector3(2, -2, 0).Normalized(), true, std::sqrt(8.0f), {-1, 0, 0}},
        {"pointing away", {-5, 0, 0}, {-1, 0, 0}, false, 0, {}},
        {"from inside", {0.5f, 0, 0}, {1, 0, 0}, false, 0, {}},
    };
    // At 0.499 from the centre line the surface is sqrt(0.25 - 0.249001), about 0.032, in front of
    // the centre plane, so the ray travels about 3.968 of the 4 units to that plane.
    const Case sphereCases[] = {
        {"sphere centre line", {0, 0, -4}, {0, 0, 1}, true, 3.5f, {0, 0, -1}},
        {"just inside its rim", {0.499f, 0, -4}, {0, 0, 1}, true, 4.0f - std::sqrt(0.25f - 0.499f * 0.499f), {}},
        {"just past its rim", {0.501f, 0, -4}, {0, 0, 1}, false, 0, {}},
        {"from inside", {0.2f, 0, 0}, {0, 0, 1}, false, 0, {}},
    };
    // The rounded ends are centred at x = 0.75 and -0.75. At (0.95, 0.2) the ray passes 0.283 from
    // that centre, outside the radius of 0.25, though a square-ended capsule would be hit. At
    // (0.85, 0.2) it passes 0.224 away and hits after about 3.888.
    const Case capsuleCases[] = {
        {"capsule side", {0.5f, 0, -4}, {0, 0, 1}, true, 3.75f, {0, 0, -1}},
        {"rounded end, on the axis", {4, 0, 0}, {-1, 0, 0}, true, 3.0f, {1, 0, 0}},
        {"just inside the side", {0, 0.249f, -4}, {0, 0, 1}, true, 4.0f - std::sqrt(0.0625f - 0.249f * 0.249f), {}},
        {"just past the side", {0, 0.251f, -4}, {0, 0, 1}, false, 0, {}},
        {"past the rounded end's corner", {0.95f, 0.2f, -4}, {0, 0, 1}, false, 0, {}},
        {"on the rounded end's corner", {0.85f, 0.2f, -4}, {0, 0, 1}, true, 4.0f - std::sqrt(0.0625f - 0.1f * 0.1f - 0.04f), {}},
        {"from inside", {0.9f, 0, 0}, {1, 0, 0}, false, 0, {}},
    };
    const Vector3 at{4, 10, -3};
    const Quaternion turn = Quaternion::Euler({0, 30, 0});
    // Runs a table of cases against one collider and then destroys its object, so the collider
    // must not be used after the call. Set its size and pose first, because the sync here comes
    // before the casts.
    auto check = [&](Collider* c, const Case* cases, size_t n, bool body) {
        Physics::SyncTransforms();
        for (size_t i = 0; i < n; ++i) {
            const Case& k = cases[i];
            SCOPED_TRACE(std::string(k.what) + (body ? " (on a body)" : ""));
            RaycastHit hit;
            const bool hits = Physics::Raycast(at + turn * k.origin, turn * k.direction, hit, 20, LayerMask::Only(3));
            // A failed assertion returns from this lambda alone, so the test goes on with the next
            // shape.
            ASSERT_EQ(hits, k.hits);
            if (!hits) continue;
            EXPECT_EQ(hit.collider, c);
            EXPECT_NEAR(hit.distance, k.distance, 2e-3f);
            EXPECT_TRUE(Near(hit.point, at + turn * (k.origin + k.direction * k.distance), 2e-3f));
            if (!(k.normal == Vector3())) {
                EXPECT_TRUE(Near(hit.normal, turn * k.normal, 1e-3f));
            }
            // Applies to the rim cases too, so a normal pointing inwards is caught even where no
            // exact one is given.
            EXPECT_LT(Vector3::Dot(hit.normal, turn * k.direction), 0) << "the normal faces the caster";
        }
        DestroyNow(&c->Owner());
    };
    for (bool body : {false, true}) {
        // Gives each shape the same layer, position and turn, so only its kind and the optional
        // body differ. The parameter is generic to keep the concrete collider type, which the size
        // setters below need, and that is why AddComponent has to be written with the template
        // keyword.
        auto place = [&](auto* collider) {
            collider->Owner().SetLayer(3);
            collider->GetTransform().SetPosition(at);
            collider->GetTransform().SetEulerAngles({0, 30, 0});
            if (body) collider->Owner().template AddComponent<PhysicsBody>()->SetKinematic(true);
            return collider;
        };
        auto* box = place(engine->CreateObject("Box")->AddComponent<BoxCollider>());
        box->SetSize({2, 1, 1});
        check(box, boxCases, std::size(boxCases), body);
        auto* sphere = place(engine->CreateObject("Sphere")->AddComponent<SphereCollider>());
        sphere->SetRadius(0.5f);
        check(sphere, sphereCases, std::size(sphereCases), body);
        auto* capsule = place(engine->CreateObject("Capsule")->AddComponent<CapsuleCollider>());
        capsule->SetRadius(0.25f);
        capsule->SetHeight(2);
        capsule->SetDirection(0);
        check(capsule, capsuleCases, std::size(capsuleCases), body);
    }
}

// In a crowd of bodies of several parts, fixed boxes and switched-off
// colliders, the nearest hit is the first of all the hits along the ray, and
// every hit lies on the surface of what it names (a tiny sphere there,
// measured by the overlap's own shape tests, touches it).
TEST_F(QueryTest, TheNearestHitInACrowdIsTheFirstOfAllHitsAndEveryHitLiesOnItsCollider) {
    // A fixed seed repeats the same crowd and rays from run to run, so a ray number in a failure
    // message can be looked up again.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(-15.0f, 15.0f), unit(0.0f, 1.0f);
    for (int i = 0; i < 120; ++i) {
        SceneObject* o = engine->CreateObject("Thing");
        o->GetTransform().SetPosition({pos(rng), 0.5f + 3 * unit(rng), pos(rng)});
        o->GetTransform().SetEulerAngles({90 * unit(rng), 360 * unit(rng), 0});
        Collider* c = nullptr;
        switch (i % 3) {
            case 0: c = o->AddComponent<BoxCollider>(); break;
            case 1: c = o->AddComponent<SphereCollider>(); break;
            default: c = o->AddComponent<CapsuleCollider>(); break;
        }
        // Leaves some colliders in the scene that no query may report. On an even index the limb
        // added below stays switched on, so one object can have a part that answers and a part
        // that does not.
        if (i % 13 == 0) c->SetEnabled(false);
        // Even indices become kinematic bodies of two parts, and odd ones stay fixed colliders.
        // The limb sits 1.2 above its parent and turns with it.
        if (i % 2 == 0) {
            SceneObject* limb = engine->CreateObject("Limb", o);
            limb->GetTransform().SetLocalPosition({0, 1.2f, 0});
            limb->AddComponent<CapsuleCollider>();
            o->AddComponent<PhysicsBody>()->SetKinematic(true);
        }
    }
    Step(3);
    int hits = 0;
    for (int q = 0; q < 300; ++q) {
        const Vector3 origin{pos(rng), 4 * unit(rng), pos(rng)};
        // Aiming at a second random point inside the crowd's area, rather than in a random
        // direction, keeps most rays among the objects.
        const Vector3 towards{pos(rng), 3 * unit(rng), pos(rng)};
        const Vector3 dir = (towards - origin).Normalized();
        const float reach = 5 + 30 * unit(rng);
        const std::vector<RaycastHit> all = Physics::RaycastAll(origin, dir, reach);
        RaycastHit nearest;
        const bool found = Physics::Raycast(origin, dir, nearest, reach);
        // The two queries must first agree on whether anything is hit. Otherwise the front of an
        // empty list would be read below.
        ASSERT_EQ(found, !all.empty()) << "ray " << q;
        if (!found) continue;
        ++hits;
        // RaycastAll lists hits by distance, so its first entry must be the very collider the
        // single cast names.
        EXPECT_EQ(nearest.collider, all.front().collider) << "ray " << q;
        EXPECT_NEAR(nearest.distance, all.front().distance, 1e-4f) << "ray " << q;
        for (const RaycastHit& h : all) {
            EXPECT_LE(h.distance, reach);
            // The sphere of 2 mm leaves room for rounding in the hit point. Other colliders may
            // overlap there as well, so the test looks for this one among all that are found.
            const std::vector<Collider*> there = Physics::OverlapSphere(h.point, 2e-3f);
            EXPECT_NE(std::find(there.begin(), there.end(), h.collider), there.end()) << "ray " << q;
        }
    }
    // Without a floor on the count, a scene where the rays miss would pass with nothing compared.
    EXPECT_GT(hits, 100) << "the crowd is dense enough to be hit often";
}

TEST_F(QueryTest, SphereCastIgnoresWhatItStartsIn) {
    RaycastHit hit;
    // Resting on the ground (overlapping it a little): the ground is not hit.
    EXPECT_FALSE(Physics::SphereCast({0, 0.45f, 0}, 0.5f, Vector3::down(), hit, 1.0f));
    // From above, it is, where the sphere first touches.
    ASSERT_TRUE(Physics::SphereCast({0, 2, 0}, 0.5f, Vector3::down(), hit, 5.0f));
    // A sphere of radius 0.5 touches the ground when its centre is at y = 0.5, so from y = 2 it
    // travels 1.5. The hit point lies on the ground, not at the sphere's centre.
    EXPECT_EQ(hit.Object(), ground);
    EXPECT_NEAR(hit.distance, 1.5f, 0.01f);
    EXPECT_NEAR(hit.point.y, 0.0f, 0.01f);
    EXPECT_TRUE(Near(hit.normal, {0, 1, 0}, 1e-3f));
    // Starting inside the wall, it finds the pillar behind.
    ASSERT_TRUE(Physics::SphereCast({5, 1, 0}, 0.2f, {1, 0, 0}, hit));
    EXPECT_EQ(hit.Object(), pillar);
}

TEST_F(QueryTest, BoxSweepStopsWhereTheBoxFirstTouchesTheWall) {
    // The distance is how far the centre travels: 4.5 less the box's reach along x. Aligned, the
    // reach is the half extent of 0.5, giving 4. Turned 45 degrees, an edge leads by sqrt(0.5),
    // about 0.707, giving about 3.793.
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
    // The box would touch after 4 units, so a sweep of 3.9 stops just short.
    EXPECT_FALSE(Physics::BoxCast({0, 1, 0}, {0.5f, 0.5f, 0.5f}, {1, 0, 0}, hit, Quaternion::identity(), 3.9f));
    // The list version must go on past the wall and give both obstacles, nearest first.
    auto all = Physics::BoxCastAll({0, 1, 0}, {0.4f, 0.4f, 0.4f}, {1, 0, 0}, Quaternion::identity(), 20.0f);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].Object(), wall);
    EXPECT_EQ(all[1].Object(), pillar);
}

// The crate and its lid are two colliders on one body, and the overlap must list them separately,
// each once.
TEST_F(QueryTest, OverlapSphereFindsEachTouchingColliderOnce) {
    PhysicsBody* crate = DynamicBox("Crate", {0, 3, -3});
    crate->SetUseGravity(false);
    SceneObject* lid = engine->CreateObject("Lid", &crate->Owner());
    lid->GetTransform().SetLocalPosition({0, 1, 0});
    auto* lidBox = lid->AddComponent<BoxCollider>();
    // The lid's centre is at y = 4 and the crate's at y = 3, so the parts meet at y = 3.5. The
    // sphere is centred on that shared face and touches both.
    auto found = Physics::OverlapSphere({0, 3.5f, -3}, 0.6f);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NE(std::find(found.begin(), found.end(), lidBox), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), crate->GetComponent<BoxCollider>()), found.end());

    EXPECT_TRUE(Physics::CheckSphere({0, 3.5f, -3}, 0.6f));
    // The crate and lid are on layer 0, so a mask of all the other layers finds neither.
    EXPECT_FALSE(Physics::CheckSphere({0, 3.5f, -3}, 0.6f, ~LayerMask::Only(0)));
    EXPECT_FALSE(Physics::CheckSphere({0, 10, -3}, 1.0f));
    // Radius 6 around the wall reaches the ground, the wall, the pillar and
    // both parts of the crate (5.4 and 5.7 away).
    EXPECT_EQ(Physics::OverlapSphere({5, 1, 0}, 6.0f).size(), 5u);
    // A radius of 5.5 still reaches the crate at about 5.36 but no longer the lid at about 5.72,
    // so one collider drops out.
    EXPECT_EQ(Physics::OverlapSphere({5, 1, 0}, 5.5f).size(), 4u);
}

// The first-hit overlap is the full overlap cut short: in a crowd of fixed
// and moving objects of several shapes and layers, some switched off, some
// triggers, some bodies of several parts, it names exactly the collider the
// full overlap lists first, or nothing when that list is empty.
TEST_F(QueryTest, TheFirstHitOverlapNamesWhatTheFullOverlapListsFirst) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> pos(-12.0f, 12.0f), unit(0.0f, 1.0f);
    for (int i = 0; i < 80; ++i) {
        SceneObject* o = engine->CreateObject("Thing");
        o->GetTransform().SetPosition({pos(rng), 0.5f + 3 * unit(rng), pos(rng)});
        o->GetTransform().SetEulerAngles({0, 360 * unit(rng), 0});
        o->SetLayer(i % 3 == 0 ? 3 : 0);
        Collider* c = nullptr;
        switch (i % 3) {
            case 0: c = o->AddComponent<BoxCollider>(); break;
            case 1: c = o->AddComponent<SphereCollider>(); break;
            default: c = o->AddComponent<CapsuleCollider>(); break;
        }
        // Every seventh main collider is a trigger and every eleventh is off, whatever its shape.
        // Index 0 is both, and it must stay out of the answers even when triggers are asked for.
        if (i % 7 == 0) c->SetTrigger(true);
        if (i % 11 == 0) c->SetEnabled(false);
        if (i % 2 == 0) {
            // A kinematic body of three parts, one of them on another layer.
            for (int part = 0; part < 2; ++part) {
                SceneObject* limb = engine->CreateObject("Limb", o);
                limb->GetTransform().SetLocalPosition({0, 0.8f * (part + 1), 0});
                // The limbs' layers do not follow their parent's, so a mask may match one part of
                // a body and not another. The first-hit search has to judge parts one by one to
                // agree with the full list.
                limb->SetLayer(part == 0 ? 3 : 0);
                limb->AddComponent<SphereCollider>()->SetRadius(0.3f);
            }
            o->AddComponent<PhysicsBody>()->SetKinematic(true);
        }
    }
    Step(3);
    int found = 0, empty = 0;
    const LayerMask masks[] = {LayerMask::DefaultQuery(), LayerMask::Only(3), LayerMask::Only(0)};
    for (int q = 0; q < 300; ++q) {
        const Vector3 centre{pos(rng), 3 * unit(rng), pos(rng)};
        // The product of two random numbers favours small radii while still reaching up to 6.2.
        // That yields both empty answers and crowded ones, as the counts at the end require.
        const float radius = 0.2f + 6 * unit(rng) * unit(rng);
        const LayerMask mask = masks[q % 3];
        // Masks repeat every 3 queries and this choice every 4, so each pairing of mask and
        // trigger choice comes round within 12 queries.
        const QueryTriggers triggers = q % 4 == 0 ? QueryTriggers::Collide : QueryTriggers::Ignore;
        const std::vector<Collider*> all = Physics::OverlapSphere(centre, radius, mask, triggers);
        Collider* first = Physics::OverlapSphereFirst(centre, radius, mask, triggers);
        // Compares pointers with the front of the list: finding some other touching collider would
        // not do. This ties the first-hit search to the full overlap's order.
        EXPECT_EQ(first, all.empty() ? nullptr : all.front()) << "query " << q;
        EXPECT_EQ(Physics::CheckSphere(centre, radius, mask, triggers), !all.empty()) << "query " << q;
        (all.empty() ? empty : found) += 1;
    }
    // The crowd is dense enough that both answers occur often.
    EXPECT_GT(found, 50);
    EXPECT_GT(empty, 20);
}

TEST_F(QueryTest, ScaleChangesReshapeStaticCollidersAtTheNextStep) {
    Step();
    // Tripling x widens the wall from 1 to 3 about its centre at x = 5, which moves the near face
    // from 4.5 to 3.5. The cast before the step must still see the old face.
    wall->GetTransform().SetLocalScale({3, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f) << "queries see a new scale from the next step on";
    Step();
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit));
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
    EXPECT_TRUE(Near(wall->GetComponent<BoxCollider>()->WorldBounds().size(), {3, 2, 6}, 1e-4f));
}

// Each call spoils one argument: a zero direction, a NaN origin, a negative radius, a flat box, a
// zero quaternion, a zero radius. All must answer that nothing was found, although the wall stands
// in the way.
TEST_F(QueryTest, BadQueriesFindNothing) {
    RaycastHit hit;
    const float nan = std::nanf("");
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 0}, hit));
    EXPECT_FALSE(Physics::Raycast({nan, 1, 0}, {1, 0, 0}, hit));
    EXPECT_FALSE(Physics::SphereCast({0, 1, 0}, -1.0f, {1, 0, 0}, hit));
    EXPECT_FALSE(Physics::BoxCast({0, 1, 0}, {0, 1, 1}, {1, 0, 0}, hit));
    EXPECT_FALSE(Physics::BoxCast({0, 1, 0}, {1, 1, 1}, {1, 0, 0}, hit, Quaternion(0, 0, 0, 0)));
    EXPECT_TRUE(Physics::OverlapSphere({5, 1, 0}, 0.0f).empty());
    // The contrast to the lines above: infinity is a valid reach and must not be turned away with
    // the bad values.
    EXPECT_TRUE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit, Mathf::Infinity)) << "infinite reach is the longest cast";
}

// This engine has no PhysicsWorld module, so queries aimed straight at the box must come back
// empty. The frames at the end check that a collider without a world does not upset the loop.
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
    // The collider exists before the world does. No step runs before the cast, so the world must
    // have taken in the box by the time of the first query.
    engine.AddModule(std::make_unique<PhysicsWorld>());
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down(), hit));
    EXPECT_EQ(hit.Object(), box);
}

// The first move is looked up three times: the near face is still at 4.5 before the sync and at
// 2.5 after it. The second move, to x = 2, relies on a step instead and gives 1.5.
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
    // Unlike a moved or scaled transform, a new size must show without a step or sync. The wall
    // grows to 3 wide, so its near face comes forward to x = 3.5.
    wall->GetComponent<BoxCollider>()->SetSize({3, 2, 6});
    crate->GetComponent<BoxCollider>()->SetSize({4, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {1, 0, 0}, hit));
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f) << "static wall";
    // The crate is now 4 wide and reaches x = 2, so a ray down at x = 1.8 hits it. At its former
    // width of 1 it ended at 0.5 and the ray would have gone past.
    ASSERT_TRUE(Physics::Raycast({1.8f, 10, -5}, Vector3::down(), hit));
    EXPECT_EQ(hit.body, crate) << "body part";
}

// Bodies that leave the level: the kill height removes them, placement
// pushes copies out of scenery instead of sinking them, and fast bodies do
// not pass through the ground.
#include "PhysicsFixture.h"

#include <random>

#include "platform/physics/PhysicsSettings.h"

using PlacementTest = PhysicsFixture;

namespace {

// A small prop: a root with a body, its collider on a child.
SceneObject* Prop(Engine& e, Vector3 at, Vector3 size) {
    SceneObject* root = e.CreateObject("Prop");
    root->GetTransform().SetPosition(at);
    root->AddComponent<PhysicsBody>();
    SceneObject* shell = e.CreateObject("Shell", root);
    shell->AddComponent<BoxCollider>()->SetSize(size);
    return root;
}

}  // namespace

TEST_F(PlacementTest, CopiesOverlappingSceneryArePushedOutOrRefused) {
    SceneObject* ramp = StaticBox("Ramp", {10, 1, 0}, {4, 0.4f, 12});
    ramp->GetTransform().SetRotation(Quaternion::Euler(-18, 0, 0));
    StaticBox("Block", {-10, 5, 0}, {8, 10, 8});
    StaticBox("Slab", {10, 3, 10}, {6, 2, 6});
    SceneObject* zone = StaticBox("Zone", {0, 1, 10}, {4, 4, 4});
    zone->GetComponent<BoxCollider>()->SetTrigger(true);
    Physics::IgnoreLayerCollision(0, 9, true);
    SceneObject* ghostWall = StaticBox("GhostWall", {0, 1, -10}, {4, 4, 1});
    ghostWall->SetLayer(9);

    struct Case {
        const char* what;
        Vector3 at;
        bool placed;
        Vector3 expected;     // where the root ends up
        float tolerance;
    };
    const Case cases[] = {
        {"half sunk in the ground rises onto it", {0, 0.1f, 0}, true, {0, 0.51f, 0}, 0.03f},
        {"clear of everything stays put", {3, 2, 3}, true, {3, 2, 3}, 1e-4f},
        {"inside a trigger stays put", {0, 1, 10}, true, {0, 1, 10}, 1e-4f},
        {"inside a wall on an ignored layer stays put", {0, 1, -10}, true, {0, 1, -10}, 1e-4f},
        {"deep inside a big block is refused", {-10, 3, 0}, false, {-10, 3, 0}, 1e-4f},
        {"low in a floating slab goes up through it, not down", {10, 2.4f, 10}, true, {10, 4.51f, 10}, 0.03f},
        {"low in a block on the ground is refused, not sunk", {-10, 0.8f, 0}, false, {-10, 0.8f, 0}, 1e-4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* prop = Prop(*engine, c.at, {1, 1, 1});
        EXPECT_EQ(Physics::PushOutOfScenery(*prop), c.placed);
        EXPECT_TRUE(Near(prop->GetTransform().Position(), c.expected, c.tolerance));
        engine->DestroyNow(prop);
    }

    // Inside the tilted ramp: out along its surface normal, then it slides
    // down the ramp instead of dropping through it.
    SceneObject* barrel = Prop(*engine, {10, 1, 0}, {0.8f, 1.2f, 0.8f});
    Vector3 before = barrel->GetTransform().Position();
    ASSERT_TRUE(Physics::PushOutOfScenery(*barrel));
    Vector3 moved = barrel->GetTransform().Position() - before;
    Vector3 rampUp = ramp->GetTransform().TransformDirection({0, 1, 0});
    EXPECT_GT(Vector3::Dot(moved.Normalized(), rampUp), 0.9f) << "pushed out of the ramp's top face";
    Vector3 offset;
    EXPECT_TRUE(Physics::PlacementPushOut(*barrel, offset));
    EXPECT_LT(offset.Magnitude(), 0.02f) << "clear once pushed";
    Seconds(2.0f);
    EXPECT_GT(barrel->GetTransform().Position().y, 0.3f) << "it rests on the ramp or the ground, not under them";
}

TEST_F(PlacementTest, OwnCollidersAndBodiesDoNotPushTheirHierarchy) {
    // Two overlapping parts of the same copy, and a loose body lying where it lands.
    SceneObject* prop = Prop(*engine, {0, 2, 0}, {1, 1, 1});
    SceneObject* second = engine->CreateObject("Second", prop);
    second->GetTransform().SetLocalPosition({0.3f, 0, 0});
    second->AddComponent<BoxCollider>();
    DynamicBox("Loose", {0, 2, 0});
    Vector3 offset;
    EXPECT_TRUE(Physics::PlacementPushOut(*prop, offset));
    EXPECT_EQ(offset, Vector3()) << "only static scenery pushes";
}

using KillHeightTest = PhysicsFixture;

TEST_F(KillHeightTest, BodiesFallingBelowItAreRemovedWithTheirRoot) {
    SceneObject* settings = engine->CreateObject("World Settings");
    auto* ps = settings->AddComponent<PhysicsSettings>();
    ps->SetKillHeight(-20);
    // Off the ground's edge, a prop whose body sits on a child of its root.
    SceneObject* root = engine->CreateObject("Barrel Root");
    root->GetTransform().SetPosition({30, 1, 0});
    SceneObject* body = engine->CreateObject("Barrel", root);
    body->AddComponent<SphereCollider>();
    body->AddComponent<PhysicsBody>();
    Ref<SceneObject> rootRef(root);
    PhysicsBody* onGround = DynamicBox("Crate", {0, 0.5f, 0});
    PhysicsBody* lift = DynamicBox("Lift", {-30, -25, 0});
    lift->SetKinematic(true);  // moved by game code, never lost
    // Free fall to y = -20 takes about two seconds.
    Seconds(1.5f);
    EXPECT_TRUE(rootRef);
    Seconds(1.0f);
    EXPECT_FALSE(rootRef) << "the whole prop goes, not just its falling part";
    EXPECT_TRUE(log.Contains("Removed \"Barrel Root\"", LogLevel::Info));
    EXPECT_TRUE(log.Contains("\"Barrel\"", LogLevel::Info)) << "the falling part is named too";
    EXPECT_TRUE(onGround->IsAlive());
    EXPECT_TRUE(lift->IsAlive());

    // Without the settings component nothing is removed.
    settings->SetActive(false);
    PhysicsBody* faller = Ball("Faller", {30, 1, 5});
    Seconds(3.0f);
    EXPECT_TRUE(faller->IsAlive());
    EXPECT_LT(faller->GetTransform().Position().y, -30.0f);

    LogCapture capture;
    ps->SetKillHeight(std::nanf(""));
    EXPECT_TRUE(capture.Contains("kill height", LogLevel::Warning));
    EXPECT_EQ(ps->KillHeight(), -20.0f);
}

// A seeded soak on a level like the sandbox: ground tiles a metre thick,
// walls, ramps and a tower; props of every size and mass dropped, placed
// inside scenery and blown about by explosions strong enough to throw the
// lightest at a hundred metres a second. Nothing may end up under the
// ground inside the walls; what is thrown over them is removed.
using GroundSoakTest = PhysicsFixture;

TEST_F(GroundSoakTest, ExplosionsNeverPushBodiesThroughTheGround) {
    engine->DestroyNow(ground);
    for (int x = 0; x < 6; ++x)
        for (int z = 0; z < 6; ++z)
            StaticBox("Tile", {-50.0f + x * 20, -0.5f, -50.0f + z * 20}, {20, 1, 20});
    for (int i = 0; i < 4; ++i) {
        float s = i < 2 ? 1.0f : -1.0f;
        Vector3 at = i % 2 ? Vector3(60 * s, 2, 0) : Vector3(0, 2, 60 * s);
        StaticBox("Wall", at, i % 2 ? Vector3(1, 4, 120) : Vector3(120, 4, 1));
    }
    SceneObject* ramp = StaticBox("Ramp", {10, 1, -20}, {4, 0.4f, 12});
    ramp->GetTransform().SetRotation(Quaternion::Euler(-18, 0, 0));
    StaticBox("Tower", {-40, 4, -40}, {6, 8, 6});
    engine->CreateObject("Settings")->AddComponent<PhysicsSettings>()->SetKillHeight(-50);

    std::mt19937 rng(20261224);
    auto range = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    std::vector<Ref<PhysicsBody>> bodies;
    int refused = 0, tunnelled = 0;
    for (int step = 0; step < 1500; ++step) {
        if (step % 3 == 0 && bodies.size() < 260) {
            // A prop in a busy part of the level, sometimes inside scenery.
            Vector3 at(range(-45, 15), range(0.0f, 4.0f), range(-45, 15));
            SceneObject* o = engine->CreateObject("Prop");
            o->GetTransform().SetPositionAndRotation(at, Quaternion::Euler(range(0, 360), range(0, 360), 0));
            switch (step % 4) {
                case 0: o->AddComponent<BoxCollider>()->SetSize({range(0.2f, 1.5f), range(0.2f, 1.5f), range(0.2f, 1.5f)}); break;
                case 1: o->AddComponent<SphereCollider>()->SetRadius(range(0.1f, 0.6f)); break;
                case 2: {
                    auto* c = o->AddComponent<CapsuleCollider>();
                    c->SetRadius(range(0.1f, 0.4f));
                    c->SetHeight(range(0.8f, 1.6f));
                    break;
                }
                default: o->AddComponent<BoxCollider>()->SetSize({1.2f, 0.5f, 0.6f}); break;  // a sandbag
            }
            auto* b = o->AddComponent<PhysicsBody>();
            b->SetMass(step % 5 == 0 ? 1.0f : range(0.5f, 30.0f));
            if (!Physics::PushOutOfScenery(*o)) {
                ++refused;
                engine->DestroyNow(o);
            } else {
                bodies.emplace_back(b);
            }
        }
        if (step % 5 == 2 && !bodies.empty()) {
            // A barrel's blast next to a prop, often from above, driving
            // things into the ground: 5000 N over one step on everything
            // within 5 m.
            PhysicsBody* near = bodies[std::uniform_int_distribution<size_t>(0, bodies.size() - 1)(rng)].Get();
            if (!near) continue;
            Vector3 centre = near->GetTransform().Position() + Vector3(range(-1.5f, 1.5f), range(-0.5f, 3.0f), range(-1.5f, 1.5f));
            for (Collider* c : Physics::OverlapSphere(centre, 5.0f))
                if (PhysicsBody* b = c->AttachedBody()) {
                    Vector3 d = b->GetTransform().Position() - centre;
                    b->AddForce(d.Normalized() * 5000.0f, ForceMode::Force);
                }
        }
        Step();
        for (auto& r : bodies)
            if (PhysicsBody* b = r.Get()) {
                Vector3 p = b->GetTransform().Position();
                bool inside = std::fabs(p.x) < 59 && std::fabs(p.z) < 59;
                if (inside && p.y < -0.7f) {
                    ++tunnelled;
                    ADD_FAILURE() << "a body went under the ground at (" << p.x << ", " << p.y << ", " << p.z
                                  << ") on step " << step << ", speed " << b->Velocity().Magnitude();
                    engine->DestroyNow(&b->Owner());
                }
            }
        if (tunnelled > 5) break;
    }
    EXPECT_EQ(tunnelled, 0);
    EXPECT_LT(refused, 30) << "most placements are pushed out, not refused";
    for (auto& r : bodies)
        if (PhysicsBody* b = r.Get()) {
            EXPECT_GT(b->GetTransform().Position().y, -50.0f) << "lost bodies are removed";
        }
}

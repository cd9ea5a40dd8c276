// The soak's per-frame checks, on a small level: a 20 m ground tile whose top
// is at y = 0, a kill height of -30, and one crate planted in each case.
#include <cmath>
#include <limits>

#include "game/soak/SoakChecks.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/GameFixture.h"

namespace {
// Each test gets its own small level with one crate that has a body. A test plants a fault by
// moving or altering the crate or by adding an object, then asks Check() for the verdict. The
// crate and body pointers do not own what they point at: they hold only until the object is
// destroyed or SetUp runs again.
class SoakCheck : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine->AddModule(std::make_unique<PhysicsWorld>());
        SceneObject* ground = engine->CreateObject("Ground");
        ground->GetTransform().SetPosition({0, -0.5f, 0});
        ground->GetTransform().SetLocalScale({20, 1, 20});
        ground->AddComponent<BoxCollider>();
        engine->CreateObject("Physics Settings")->AddComponent<PhysicsSettings>()->SetKillHeight(-30);
        crate = engine->CreateObject("Crate");
        crate->GetTransform().SetPosition({0, 1, 0});
        crate->AddComponent<BoxCollider>();
        body = crate->AddComponent<PhysicsBody>();
        engine->Frame(1.0f / 60.0f);
    }
    // Measures the level anew with a new checker on each call, so nothing carries over from an
    // earlier check. No frame runs here: the verdict is on the scene just as the plant left it.
    std::optional<SoakViolation> Check() {
        return SoakChecks().Check(*engine, SoakChecks::MeasureLevel(*engine));
    }
    SceneObject* crate = nullptr;
    PhysicsBody* body = nullptr;
};

// The tile is centred at y = -0.5 and is 1 m thick, so it spans -1 to 0, and its 20 m width
// reaches x = 10. The crate has a collider too and hangs near y = 1: if it were counted, the top
// would come out above 0.
TEST_F(SoakCheck, TheLevelIsMeasuredFromItsStaticCollidersAndKillHeight) {
    LevelExtent level = SoakChecks::MeasureLevel(*engine);
    ASSERT_TRUE(level.known);
    EXPECT_NEAR(level.statics.min().y, -1.0f, 1e-4f) << "the crate has a body: it is not part of the level";
    EXPECT_NEAR(level.statics.max().y, 0.0f, 1e-4f);
    EXPECT_NEAR(level.statics.max().x, 10.0f, 1e-4f);
    EXPECT_TRUE(level.hasKillHeight);
    EXPECT_FLOAT_EQ(level.killHeight, -30.0f);
}

TEST_F(SoakCheck, EachPlantedFaultIsFoundAndNamedAndWhatTheGameRemovesIsNot) {
    struct Case {
        const char* name;
        std::function<void()> plant;
        const char* found;  // a piece of the violation's text, or null for none
        const char* object;
    };
    // Positions are chosen against the tile, which spans y -1 to 0 and reaches x = 10. At y = -3
    // under the tile the crate has fallen through; at -1.5 it is still within the margin; at -3
    // with x = 15 it is beside the tile, where falling is allowed down to -30.
    const Case cases[] = {
        {"a crate resting above the floor", [] {}, nullptr, nullptr},
        {"a part whose parent is scaled past float range",
         [&] {
             crate->GetTransform().SetLocalScale({3e38f, 3e38f, 3e38f});
             SceneObject* part = engine->CreateObject("Part", crate);
             // 10 times the parent's 3e38 is 3e39, beyond the float limit of about 3.4e38, so the
             // world position overflows. The crate's own position stays finite, which is why the
             // part is the one named.
             part->GetTransform().SetLocalPosition({10, 0, 0});
         },
         "position is not finite", "Crate/Part"},
        {"a crate thrown faster than float range",
         [&] {
             body->SetVelocity({3e38f, 0, 0});
             // Each value fits in a float, but their sum, 6e38, does not. The change has to show
             // in the velocity at once, as no frame runs before the check.
             body->AddForce({3e38f, 0, 0}, ForceMode::VelocityChange);
         },
         "velocity is not finite", "Crate"},
        {"a crate under the ground tile", [&] { crate->GetTransform().SetPosition({2, -3, 2}); },
         "fell through the floor", "Crate"},
        {"a crate just under the floor's bottom, within the margin",
         [&] { crate->GetTransform().SetPosition({2, -1.5f, 2}); }, nullptr, nullptr},
        {"a crate falling past the edge of the level", [&] { crate->GetTransform().SetPosition({15, -3, 0}); }, nullptr,
         nullptr},
        {"a falling body below the kill height that has not been removed",
         [&] {
             SceneObject* lost = engine->CreateObject("Lost");
             lost->GetTransform().SetPosition({15, -40, 0});
             // No frame follows, so the physics world has had no chance to remove the body.
             lost->AddComponent<PhysicsBody>();
         },
         "below the kill height", "Lost"},
        {"a kinematic body below the kill height (the world leaves those alone)",
         [&] {
             SceneObject* ghost = engine->CreateObject("Ghost");
             ghost->GetTransform().SetPosition({15, -40, 0});
             ghost->AddComponent<PhysicsBody>()->SetKinematic(true);
         },
         nullptr, nullptr},
        {"a camera without a body looking after a fallen character under the kill height",
         [&] { engine->CreateObject("Camera")->GetTransform().SetPosition({15, -40, 0}); }, nullptr, nullptr},
        {"a body that falls below the kill height, which the physics world removes",
         [&] {
             crate->GetTransform().SetPosition({15, -40, 0});
             // The world removes the crate during this frame, so crate and body must not be used
             // again until the next SetUp.
             engine->Frame(1.0f / 60.0f);
         },
         nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, so that engine is taken down first. The plants
        // read crate and body through the fixture when they are called, and so see the new ones.
        TearDown();
        SetUp();
        c.plant();
        std::optional<SoakViolation> v = Check();
        if (!c.found) {
            // The message is evaluated only on failure, when v does hold a violation.
            EXPECT_FALSE(v) << v->object << " " << v->what;
            continue;
        }
        ASSERT_TRUE(v);
        EXPECT_NE(v->what.find(c.found), std::string::npos) << v->what;
        EXPECT_EQ(v->object, c.object);
        EXPECT_EQ(v->frame, engine->FrameCount());
    }
}

// With N as the count at the start, the limit is N + 5. The four single frames reach N + 4, one
// short of it, and RunFrames then carries the count to the limit.
TEST_F(SoakCheck, TheWatchKeepsTheFirstViolationWithItsFrameAndStopsAtTheFrameLimit) {
    auto module = std::make_unique<SoakWatch>();
    // The engine takes ownership of the module, so this plain pointer is the way to reach it
    // afterwards.
    SoakWatch* watch = module.get();
    engine->AddModule(std::move(module));
    watch->SetFrameLimit(engine->FrameCount() + 5);
    engine->Frame(1.0f / 60.0f);
    EXPECT_FALSE(watch->Violation());
    EXPECT_GE(watch->PeakObjects(), 3);
    body->SetKinematic(true);  // it stays where it is put
    // Under the tile but well above the kill height, so it is reported and not removed.
    crate->GetTransform().SetPosition({1, -4, 1});
    engine->Frame(1.0f / 60.0f);
    ASSERT_TRUE(watch->Violation());
    int64_t first = watch->Violation()->frame;
    EXPECT_EQ(first, engine->FrameCount());
    engine->Frame(1.0f / 60.0f);
    EXPECT_EQ(watch->Violation()->frame, first) << "the first violation is the one kept";
    EXPECT_EQ(watch->Violations().size(), 1u) << "one violation per object";
    SceneObject* other = engine->CreateObject("Other");
    other->GetTransform().SetPosition({-1, -4, -1});
    other->AddComponent<PhysicsBody>()->SetKinematic(true);
    engine->Frame(1.0f / 60.0f);
    ASSERT_EQ(watch->Violations().size(), 2u) << "another object's violation is kept too";
    EXPECT_EQ(watch->Violations()[1].object, "Other");
    EXPECT_FALSE(watch->LimitReached());
    engine->RunFrames(3);
    EXPECT_TRUE(watch->LimitReached());
    EXPECT_TRUE(engine->QuitRequested());
}
}  // namespace

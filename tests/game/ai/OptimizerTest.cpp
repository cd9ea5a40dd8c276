// The optimizer of distant NPCs: who is switched off (the distance rule),
// how a switched-off NPC slides towards its stored destination (the 2-unit
// rule), and how NPCs join and leave the hub.
#include <cmath>

#include "ai/optimizer/BotOptimizer.h"
#include "ai/optimizer/BotOptimizerHub.h"
#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/nav/NavTypes.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/GameFixture.h"

namespace {

class Optimizer : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        RegisterNavTypes();
        RegisterAnimTypes();
        engine->AddModule(std::make_unique<PhysicsWorld>());
        engine->AddModule(std::make_unique<NavigationSystem>());
        engine->AddModule(std::make_unique<AnimationSystem>());
        SceneObject* ground = engine->CreateObject("Ground");
        ground->GetTransform().SetPosition({0, -0.5f, 0});
        ground->GetTransform().SetLocalScale({80, 1, 80});
        ground->AddComponent<BoxCollider>();
        ASSERT_TRUE(engine->Module<NavigationSystem>()->Bake());
        player = engine->CreateObject("Player");
    }
    BotOptimizerHub* Hub(float distance) {
        auto* hub = engine->CreateObject("OptimizerHub")->AddComponent<BotOptimizerHub>();
        hub->Configure(distance, player);
        return hub;
    }
    struct Npc {
        SceneObject* obj;
        BotOptimizer* bot;
        AnimationController* anim;
        NavAgent* agent;
    };
    Npc MakeNpc(Vector3 at) {
        SceneObject* o = engine->CreateObject("Npc");
        o->SetActive(false);
        o->GetTransform().SetPosition(at);
        auto* anim = o->AddComponent<AnimationController>();
        auto* agent = o->AddComponent<NavAgent>();
        auto* bot = o->AddComponent<BotOptimizer>();
        o->SetActive(true);
        return {o, bot, anim, agent};
    }
    SceneObject* player = nullptr;
};

}  // namespace

TEST_F(Optimizer, AnNpcAtExactlyTheDistanceStaysOnAndOneBeyondIsSwitchedOff) {
    struct Case {
        const char* label;
        float x;  // distance from the player along x
        bool off;
    };
    const Case cases[] = {
        {"near", 5.0f, false},
        {"at exactly the distance", 20.0f, false},
        {"just beyond", 20.01f, true},
        {"far", 35.0f, true},
    };
    BotOptimizerHub* hub = Hub(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Npc n = MakeNpc({c.x, 0, 0});
        hub->OptimizePass();
        EXPECT_EQ(n.bot->isOptimized(), c.off);
        EXPECT_EQ(n.anim->Enabled(), !c.off);
        EXPECT_EQ(n.agent->Enabled(), !c.off);
    }
}

TEST_F(Optimizer, ComingBackWithinRangeSwitchesOnWithoutMovingTheNpc) {
    BotOptimizerHub* hub = Hub(10);
    Npc n = MakeNpc({15, 0, 0});
    n.agent->SetDestination({30, 0, 0});
    hub->OptimizePass();
    ASSERT_TRUE(n.bot->isOptimized());
    EXPECT_EQ(n.bot->BotDestionation(), (Vector3{30, 0, 0}));
    // The player walks up to the NPC.
    player->GetTransform().SetPosition({12, 0, 0});
    Vector3 before = n.obj->GetTransform().Position();
    hub->OptimizePass();
    EXPECT_FALSE(n.bot->isOptimized());
    EXPECT_TRUE(n.anim->Enabled());
    EXPECT_TRUE(n.agent->Enabled());
    EXPECT_EQ(n.obj->GetTransform().Position(), before);
}

TEST_F(Optimizer, ASwitchedOffNpcSlidesUntilTwoUnitsFromItsStoredDestination) {
    struct Case {
        const char* label;
        Vector3 destination;  // NPC starts at (50, 0, 0), player at the origin
        float movedPerPass;
    };
    const float inf = INFINITY;
    const Case cases[] = {
        {"3 units away slides 0.12", {50, 0, 3}, 0.12f},
        {"1.9 units away stays", {50, 0, 1.9f}, 0},
        {"exactly 2 units away stays", {52, 0, 0}, 0},
        {"no destination (infinite) stays", {inf, inf, inf}, 0},
    };
    BotOptimizerHub* hub = Hub(10);
    int z = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each NPC on its own line so they do not meet.
        Vector3 start{50, 0, static_cast<float>(z)};
        Vector3 dest = c.destination;
        if (std::isfinite(dest.z)) dest.z += static_cast<float>(z);
        z += 10;
        Npc n = MakeNpc(start);
        // The agent takes the destination; a refused one (infinite) reads back as asked.
        n.agent->SetDestination(dest);
        hub->OptimizePass();  // switches off, remembers the destination, first slide
        ASSERT_TRUE(n.bot->isOptimized());
        Vector3 afterFirst = n.obj->GetTransform().Position();
        EXPECT_NEAR(Vector3::Distance(start, afterFirst), c.movedPerPass, 1e-4f);
        hub->OptimizePass();
        Vector3 afterSecond = n.obj->GetTransform().Position();
        EXPECT_NEAR(Vector3::Distance(afterFirst, afterSecond), c.movedPerPass, 1e-4f);
        if (c.movedPerPass > 0) {  // straight towards the destination
            EXPECT_LT(Vector3::Distance(afterSecond, dest), Vector3::Distance(start, dest) - 0.2f);
        }
    }
}

TEST_F(Optimizer, ASlidingNpcStopsWithinTwoUnitsOfItsDestination) {
    BotOptimizerHub* hub = Hub(10);
    Npc n = MakeNpc({40, 0, 0});
    n.agent->SetDestination({44, 0, 0});
    for (int i = 0; i < 100; ++i) hub->OptimizePass();
    float left = Vector3::Distance(n.obj->GetTransform().Position(), {44, 0, 0});
    EXPECT_LE(left, 2.0f);
    EXPECT_GT(left, 2.0f - BotOptimizerHub::kSlideStep);
}

TEST_F(Optimizer, TheHubRunsItsPassesByItselfAndTheDisabledAgentDoesNotMoveTheNpc) {
    Hub(10);
    Npc n = MakeNpc({30, 0, 0});
    n.agent->speed = 20;
    n.agent->SetDestination({30, 0, 20});
    for (int i = 0; i < 60; ++i) engine->Frame(1.0f / 60.0f);
    ASSERT_TRUE(n.bot->isOptimized());
    Vector3 p = n.obj->GetTransform().Position();
    // A pass every two frames, 0.12 each: about 3.6 units in a second, along z
    // only; an agent at speed 20 would have gone much farther.
    EXPECT_NEAR(p.x, 30.0f, 1e-3f);
    EXPECT_GT(p.z, 2.0f);
    EXPECT_LT(p.z, 5.0f);
}

TEST_F(Optimizer, NpcsJoinWhenEnabledAndLeaveWhenDisabledOrDestroyed) {
    // Enabled before any hub exists: never listed.
    Npc early = MakeNpc({30, 0, 0});
    BotOptimizerHub* hub = Hub(10);
    EXPECT_TRUE(hub->Bots().empty());
    hub->OptimizePass();
    EXPECT_FALSE(early.bot->isOptimized());

    Npc a = MakeNpc({30, 0, 0});
    Npc b = MakeNpc({30, 0, 5});
    ASSERT_EQ(hub->Bots().size(), 2u);
    a.bot->SetEnabled(false);
    ASSERT_EQ(hub->Bots().size(), 1u);
    EXPECT_EQ(hub->Bots()[0].Get(), b.bot);
    // Death destroys the component.
    engine->DestroyNow(b.bot);
    EXPECT_TRUE(hub->Bots().empty());
    // Removing what is not listed, or with no hub, is no error.
    BotOptimizerHub::DeletBotFromHub(a.bot);
    engine->DestroyNow(&hub->Owner());
    BotOptimizerHub::DeletBotFromHub(early.bot);
    BotOptimizerHub::AddBotToHub(early.bot);
}

TEST_F(Optimizer, WithNoDistanceSetEveryNpcIsSwitchedOff) {
    BotOptimizerHub* hub = Hub(0);
    Npc n = MakeNpc({0.5f, 0, 0});
    hub->OptimizePass();
    EXPECT_TRUE(n.bot->isOptimized());
}

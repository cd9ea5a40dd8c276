// The senses of an NPC its bot optimizer has switched off: they ask the
// physics world once every few frames and answer from what they last found in
// between, doing again what finding the enemy does; another enemy, a dead
// one or the NPC coming back on makes them ask afresh.
#include <string>
#include <vector>

#include "ai/GeneralStats.h"
#include "ai/State.h"
#include "ai/StateController.h"
#include "ai/decisions/FocusDecision.h"
#include "ai/decisions/LookDecision.h"
#include "ai/decisions/SenseQuery.h"
#include "ai/optimizer/BotOptimizer.h"
#include "health/HealthManager.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "support/GameFixture.h"

using namespace EnemyAI;

namespace {
constexpr int kTargetLayer = 10;

class FarSenses : public GameFixture {
public:
    void SetUp() override {
        GameFixture::SetUp();
        engine->AddModule(std::make_unique<PhysicsWorld>());
        remain = Add<State>("remain");
        idle = Add<State>("idle");
        stats = Add<GeneralStats>("stats");
        stats->targetMask = LayerMask::Only(kTargetLayer);
        look = Add<LookDecision>("look");
    }
    template <class T>
    T* Add(const std::string& id) {
        return static_cast<T*>(engine->Assets().Add("test/" + id, std::make_unique<T>()));
    }
    // An NPC at the origin facing +z (sight 20 units, 90 degrees) with a
    // bot optimizer, switched off or not, and a live enemy 10 units ahead.
    StateController* Npc(bool off) {
        SceneObject* o = engine->CreateObject("Npc");
        o->SetActive(false);
        auto* c = o->AddComponent<StateController>();
        c->currentState = idle;
        c->remainState = remain;
        c->generalStats = stats;
        c->viewRadius = 20;
        c->viewAngle = 90;
        c->perceptionRadius = 8;
        auto* bot = o->AddComponent<BotOptimizer>();
        o->SetActive(true);
        bot->SetOptimizedView(off);
        c->aimTarget = Enemy({0, 0, 10});
        return c;
    }
    SceneObject* Enemy(Vector3 at) {
        SceneObject* o = engine->CreateObject("Enemy");
        o->SetLayer(kTargetLayer);
        o->GetTransform().SetPosition(at);
        o->AddComponent<SphereCollider>();
        o->AddComponent<HealthManager>();
        return o;
    }
    static void MoveTo(SceneObject* o, Vector3 at) {
        o->GetTransform().SetPosition(at);
        Physics::SyncTransforms();
    }
    void Frame() { engine->Frame(1.0f / 60.0f); }
    // Frames until `sense` answers `to`, asking it once a frame; -1 when it
    // has not within twice the holding time.
    template <class Sense>
    int FramesUntil(Sense* sense, StateController* npc, bool to) {
        for (int frames = 0; frames <= 2 * SenseQuery::kHoldFrames; ++frames) {
            if (sense->Decide(*npc) == to) return frames;
            Frame();
        }
        return -1;
    }
    State* remain = nullptr;
    State* idle = nullptr;
    GeneralStats* stats = nullptr;
    LookDecision* look = nullptr;
};

TEST_F(FarSenses, ASwitchedOffNpcSeesAChangeWithinTheHoldingTimeANearOneAtOnce) {
    struct Case {
        const char* label;
        bool off;
        bool turnsAway;  // the enemy goes behind (sight turns to no) or comes back ahead (to yes)
    };
    const Case cases[] = {
        {"near NPC, enemy goes behind", false, true},
        {"near NPC, enemy comes ahead", false, false},
        {"switched-off NPC, enemy goes behind", true, true},
        {"switched-off NPC, enemy comes ahead", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StateController* npc = Npc(c.off);
        SceneObject* enemy = npc->aimTarget.Get();
        if (!c.turnsAway) MoveTo(enemy, {0, 0, -10});
        ASSERT_EQ(look->Decide(*npc), c.turnsAway);
        MoveTo(enemy, c.turnsAway ? Vector3(0, 0, -10) : Vector3(0, 0, 10));
        const int frames = FramesUntil(look, npc, !c.turnsAway);
        if (c.off) {
            EXPECT_GE(frames, 1) << "the answer found this frame stands";
            EXPECT_LE(frames, SenseQuery::kHoldFrames);
        } else {
            EXPECT_EQ(frames, 0);
        }
        DestroyNow(enemy);
        DestroyNow(&npc->Owner());
    }
}

TEST_F(FarSenses, AHeldSightingStillMarksTheEnemyAndFollowsWhereItStands) {
    StateController* npc = Npc(true);
    SceneObject* enemy = npc->aimTarget.Get();
    ASSERT_TRUE(look->Decide(*npc));
    // Ahead still (the answer holds), but somewhere else.
    MoveTo(enemy, {3, 0, 12});
    Frame();
    npc->targetInSight = false;
    npc->personalTarget = {};
    // Asked twice in one frame: both answers come from one look.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(look->Decide(*npc));
        EXPECT_TRUE(npc->targetInSight);
        EXPECT_EQ(npc->personalTarget, Vector3(3, 0, 12));
    }
}

TEST_F(FarSenses, AnotherEnemyADeadOneOrComingBackOnMakesTheSensesAskAfresh) {
    FocusDecision* focus = Add<FocusDecision>("focus");
    focus->sense = FocusDecision::Sense::PERCEPTION;
    struct Case {
        const char* label;
        void (*change)(StateController& npc, FarSenses& test);
    };
    const Case cases[] = {
        {"the enemy dies",
         [](StateController& npc, FarSenses&) { npc.aimTarget->GetComponent<HealthManager>()->dead = true; }},
        {"another enemy, both out of reach",
         [](StateController& npc, FarSenses& test) {
             // Any collider on the target layer counts, so the first one goes too.
             MoveTo(npc.aimTarget.Get(), {0, 0, -40});
             npc.aimTarget = test.Enemy({0, 0, -40});
         }},
        {"the NPC comes back on, the enemy out of reach",
         [](StateController& npc, FarSenses&) {
             MoveTo(npc.aimTarget.Get(), {0, 0, -40});
             npc.GetComponent<BotOptimizer>()->SetOptimizedView(false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StateController* npc = Npc(true);
        MoveTo(npc->aimTarget.Get(), {0, 0, 5});
        focus->OnEnableDecision(*npc);
        ASSERT_TRUE(look->Decide(*npc));
        ASSERT_TRUE(focus->Decide(*npc));
        c.change(*npc, *this);
        EXPECT_FALSE(look->Decide(*npc)) << "sight";
        EXPECT_FALSE(focus->Decide(*npc)) << "focus";
        // What this case built goes, so the next starts from an empty world.
        for (HealthManager* h : engine->FindObjectsOfType<HealthManager>()) DestroyNow(&h->Owner());
        DestroyNow(&npc->Owner());
    }
}

TEST_F(FarSenses, AHeldFindGivesUpTheCoverSpotAgainAndAHeldNoLeavesItAlone) {
    FocusDecision* focus = Add<FocusDecision>("focus");
    focus->sense = FocusDecision::Sense::PERCEPTION;
    focus->invalidateCoverSpot = true;
    const Vector3 spot{3, 0, -3};
    for (bool found : {true, false}) {
        SCOPED_TRACE(found ? "found" : "not found");
        StateController* npc = Npc(true);
        MoveTo(npc->aimTarget.Get(), {0, 0, found ? 5.0f : 30.0f});
        focus->OnEnableDecision(*npc);
        ASSERT_EQ(focus->Decide(*npc), found);
        // The enemy swaps sides of the sphere; the held answer does not see it.
        MoveTo(npc->aimTarget.Get(), {0, 0, found ? 30.0f : 5.0f});
        npc->SetCoverSpot(spot);
        npc->targetInSight = false;
        EXPECT_EQ(focus->Decide(*npc), found);
        EXPECT_EQ(npc->CoverSpot(), found ? Vector3::positiveInfinity() : spot);
        EXPECT_EQ(npc->targetInSight, found);
        DestroyNow(&npc->Owner());
    }
}

}  // namespace

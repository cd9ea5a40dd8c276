// The once-a-second enemy draw (a group first, then a member) and the random
// patrol route of an NPC whose template has none.
#include <cmath>
#include <string>
#include <vector>

#include "ai/EnemyChoice.h"
#include "ai/GroupIdentity.h"
#include "ai/GroupManager.h"
#include "ai/State.h"
#include "ai/StateController.h"
#include "platform/scene/Random.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMesh.h"
#include "support/GameFixture.h"
#include "support/NpcWorld.h"

using namespace EnemyAI;

namespace {
// The NPCs and the bare member objects share one GroupManager, which sits on an object tagged
// GameController. Each test fills the groups it needs and then either lets engine time run or
// calls InitGroup directly to get a draw at once.
class EnemyChoice : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        SceneObject* gc = engine->CreateObject("GameController");
        gc->SetTag("GameController");
        groups = gc->AddComponent<GroupManager>();
        state = Add<State>("s");
        remain = Add<State>("remain");
        // A fixed seed gives the same sequence of draws on each run, so the tests that compare
        // counts with bounds do not pass or fail by luck.
        Random::InitState(20240611);
    }
    template <class T>
    T* Add(const std::string& id) {
        // The asset store takes ownership, so the returned pointer is only borrowed and must not
        // be deleted.
        return static_cast<T*>(engine->Assets().Add("test/" + id, std::make_unique<T>()));
    }
    // An NPC, registered in `group` unless it is negative.
    StateController* Npc(int group, Vector3 at = {}, std::vector<Vector3> route = {}) {
        SceneObject* o = engine->CreateObject("Npc");
        // The object stays inactive until the states and the route are set, so the controller's
        // creation hook finds them in place.
        o->SetActive(false);
        o->GetTransform().SetPosition(at);
        auto* c = o->AddComponent<StateController>();
        c->currentState = state;
        c->remainState = remain;
        c->patrolWayPoints = std::move(route);
        o->SetActive(true);
        if (group >= 0) groups->AddToGroup(group, o);
        return c;
    }
    // Members are plain objects without a StateController: they can be drawn as enemies but draw
    // none themselves. They come back in creation order.
    std::vector<SceneObject*> Members(int group, int count) {
        std::vector<SceneObject*> made;
        for (int i = 0; i < count; ++i) {
            SceneObject* o = engine->CreateObject("Member" + std::to_string(group) + "_" + std::to_string(i));
            groups->AddToGroup(group, o);
            made.push_back(o);
        }
        return made;
    }
    GroupManager* groups = nullptr;
    State* state = nullptr;
    State* remain = nullptr;
};

TEST_F(EnemyChoice, WithOneGroupNoNpcEverGetsAnEnemy) {
    StateController* a = Npc(0);
    Npc(0);
    Members(0, 3);
    engine->Advance(3.1f);
    EXPECT_EQ(a->aimTarget.Get(), nullptr);
}

TEST_F(EnemyChoice, WithTwoGroupsTheEnemyAlwaysComesFromTheOtherOneOnceASecond) {
    StateController* npc = Npc(0);
    Members(0, 4);
    std::vector<SceneObject*> others = Members(1, 3);
    engine->Advance(0.9f);
    EXPECT_EQ(npc->aimTarget.Get(), nullptr) << "the first draw comes a second after creation";
    // 0.9 + 0.2 gives 1.1 seconds, just past the first draw. The loop below calls InitGroup itself
    // and so gets 50 more draws without waiting for the clock.
    engine->Advance(0.2f);
    ASSERT_NE(npc->aimTarget.Get(), nullptr);
    for (int i = 0; i < 50; ++i) {
        npc->InitGroup();
        SceneObject* t = npc->aimTarget.Get();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetComponent<GroupIdentity>()->ID, 1);
    }
}

// Drawing the group before the member gives the single object of group 2 half the draws, about 200
// of 400. A draw over all 11 candidates would give it about 36, far below the lower bound of 168.
TEST_F(EnemyChoice, EachOtherGroupIsDrawnEquallyOftenWhateverItsSize) {
    StateController* npc = Npc(0);
    Members(1, 10);
    SceneObject* loner = Members(2, 1)[0];
    const int draws = 400;
    int lonerDrawn = 0;
    for (int i = 0; i < draws; ++i) {
        npc->InitGroup();
        ASSERT_NE(npc->aimTarget.Get(), nullptr);
        ASSERT_NE(npc->aimTarget.Get(), &npc->Owner()) << "never itself";
        lonerDrawn += npc->aimTarget.Get() == loner;
    }
    EXPECT_GT(lonerDrawn, draws * 0.42) << lonerDrawn;
    EXPECT_LT(lonerDrawn, draws * 0.58) << lonerDrawn;
}

TEST_F(EnemyChoice, AGroupWhoseMembersAreGoneTakesItsTurnAndLeavesTheOldEnemy) {
    StateController* npc = Npc(0);
    SceneObject* live = Members(1, 1)[0];
    // Only the members are destroyed. Group 2 keeps its id in the registry, so it still takes part
    // in the first step of the draw, where it has nobody to offer.
    for (SceneObject* o : Members(2, 2)) DestroyNow(o);
    SceneObject* old = engine->CreateObject("OldEnemy");
    const int draws = 200;
    int kept = 0;
    for (int i = 0; i < draws; ++i) {
        // The old enemy is put back before each draw. Otherwise one hit on group 1 would leave the
        // live member in place and later empty draws could not be counted.
        npc->aimTarget = old;
        npc->InitGroup();
        SceneObject* t = npc->aimTarget.Get();
        ASSERT_TRUE(t == old || t == live);
        kept += t == old;
    }
    EXPECT_GT(kept, draws * 0.38) << "the empty group is drawn about half the time";
    EXPECT_LT(kept, draws * 0.62);
}

// Two conditions make a draw impossible: the NPC has no group identity, or there is no registry.
// Groups 1 and 2 are filled first, so a lack of candidates cannot be the reason the old enemy
// stays.
TEST_F(EnemyChoice, FailuresKeepTheEnemyTheNpcHad) {
    Members(1, 2);
    Members(2, 2);
    SceneObject* old = engine->CreateObject("OldEnemy");
    StateController* unregistered = Npc(-1);  // placed in the scene, never in a group
    unregistered->aimTarget = old;
    unregistered->InitGroup();
    EXPECT_EQ(unregistered->aimTarget.Get(), old) << "no group identity";

    StateController* npc = Npc(1);
    npc->aimTarget = old;
    // Destroying the owner takes the GroupManager with it and clears the static Instance, which
    // the next line confirms before the draw is tried.
    DestroyNow(&groups->Owner());
    ASSERT_EQ(GroupManager::Instance, nullptr);
    npc->InitGroup();
    EXPECT_EQ(npc->aimTarget.Get(), old) << "no group registry";
}

TEST_F(EnemyChoice, AnNpcWithoutARouteGetsOneOfTwoToSixPointsInACubeAroundIt) {
    const Vector3 at{10, 2, -30};
    StateController* npc = Npc(0, at);
    // InitGroup makes the missing route as well as drawing an enemy, and does so even here, where
    // no second group exists.
    npc->InitGroup();
    // This is a copy, so the comparison after the second call would show points that were added or
    // replaced.
    const std::vector<Vector3> route = npc->patrolWayPoints;
    ASSERT_GE(route.size(), 2u);
    ASSERT_LE(route.size(), 6u);
    for (const Vector3& p : route) {
        // The cube reaches 50 units from the NPC along each axis, so with x at 10 the points may
        // lie between -40 and 60.
        EXPECT_LE(std::fabs(p.x - at.x), 50.0f);
        EXPECT_LE(std::fabs(p.y - at.y), 50.0f);
        EXPECT_LE(std::fabs(p.z - at.z), 50.0f);
    }
    npc->InitGroup();
    EXPECT_EQ(npc->patrolWayPoints, route) << "the route is made once";

    const std::vector<Vector3> authored{{1, 0, 1}, {2, 0, 2}};
    StateController* walker = Npc(0, {}, authored);
    walker->InitGroup();
    EXPECT_EQ(walker->patrolWayPoints, authored);
}

TEST_F(EnemyChoice, TheRouteLengthIsDecidedOnePassAtATime) {
    // Stopping after k points with chance (k - 1) / 5 makes routes of 3.51
    // points on average, 6 points rarely; one draw of the length would give 4.
    StateController* npc = Npc(0, {0, 0, 0});
    // The chances for 2 to 6 points are 0.2, 0.32, 0.288, 0.1536 and 0.0384. A thousand routes
    // therefore hold about 38 of six points, while an even draw of the length would give about 200
    // and break the upper bound.
    const int routes = 1000;
    int total = 0, sixes = 0;
    float lowest = 0, highest = 0;
    for (int i = 0; i < routes; ++i) {
        // The old points are removed so that the size read below is that of one route.
        npc->patrolWayPoints.clear();
        MakePatrolWayPoints(*npc);
        const int n = static_cast<int>(npc->patrolWayPoints.size());
        ASSERT_GE(n, 2);
        ASSERT_LE(n, 6);
        total += n;
        sixes += n == 6;
        for (const Vector3& p : npc->patrolWayPoints) {
            lowest = std::min(lowest, p.y);
            highest = std::max(highest, p.y);
        }
    }
    const double mean = static_cast<double>(total) / routes;
    EXPECT_GT(mean, 3.35);
    EXPECT_LT(mean, 3.67);
    EXPECT_GT(sixes, 10);
    EXPECT_LT(sixes, 80);
    EXPECT_GT(highest - lowest, 60.0f) << "heights are random too";
}

// The random route on a level with a navigation mesh: a ground 40 units
// square, so most of the cube the points are drawn in is off it.
class PatrolRoute : public NpcWorld {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        SetUpWorld(40);
        state = Add<State>("s");
        remain = Add<State>("remain");
        Random::InitState(424242);
    }
    StateController* Npc(const std::string& name, Vector3 at) {
        SceneObject* o = engine->CreateObject(name);
        o->SetActive(false);
        o->GetTransform().SetPosition(at);
        o->AddComponent<NavAgent>();
        auto* c = o->AddComponent<StateController>();
        c->currentState = state;
        c->remainState = remain;
        o->SetActive(true);
        return c;
    }
    State* state = nullptr;
    State* remain = nullptr;
};

TEST_F(PatrolRoute, EveryRandomPointLiesOnTheWalkableGround) {
    struct Case {
        Vector3 at;
    };
    // The middle of the ground, a corner of it, and a ledge above it.
    const Case cases[] = {{{0, 0, 0}}, {{-18, 0, 17}}, {{5, 12, -5}}};
    for (const Case& k : cases) {
        StateController* npc = Npc("Walker", k.at);
        // Points are summed over 100 routes. At 3.51 points a route about 351 are expected if none
        // is left out, so the bound of 300 leaves room for some lost points but not for many.
        int points = 0;
        for (int route = 0; route < 100; ++route) {
            npc->patrolWayPoints.clear();
            MakePatrolWayPoints(*npc);
            ASSERT_FALSE(npc->patrolWayPoints.empty());
            ASSERT_LE(npc->patrolWayPoints.size(), 6u);
            for (const Vector3& p : npc->patrolWayPoints) {
                // The search radius is only 0.05, so a point has to lie on the mesh already; one
                // that is merely near it fails.
                NavMeshHit hit;
                EXPECT_TRUE(NavMesh::SamplePosition(p, 0.05f, hit)) << p.x << ", " << p.y << ", " << p.z;
                EXPECT_LT(std::fabs(p.y), 0.3f) << "on the ground, not in the air";
                EXPECT_LE(std::fabs(p.x), 20.01f);
                EXPECT_LE(std::fabs(p.z), 20.01f);
                ++points;
            }
        }
        // A point is left out only after three draws all found nothing.
        EXPECT_GT(points, 300) << "from " << k.at.x << ", " << k.at.y << ", " << k.at.z;
        EXPECT_FALSE(log.Contains("No waypoints assigned"));
        DestroyNow(&npc->Owner());
    }
}

TEST_F(PatrolRoute, AnNpcWithNowhereToWalkIsWarnedAboutAndStandsGuard) {
    // The ground ends 20 units from the origin and the cube around the NPC spans z from 250 to
    // 350, so no draw can reach the mesh. The NPC's own position then becomes its one waypoint,
    // and that non-empty route is why the second call makes nothing.
    const Vector3 far{0, 0, 300};
    StateController* npc = Npc("Lost", far);
    npc->InitGroup();
    EXPECT_TRUE(log.Contains("No waypoints assigned for Lost, enemy will remain idle", LogLevel::Warning));
    ASSERT_EQ(npc->patrolWayPoints.size(), 1u);
    EXPECT_EQ(npc->patrolWayPoints[0], far);
    // The route is made once: no second warning a second later.
    log.Clear();
    npc->InitGroup();
    EXPECT_FALSE(log.Contains("No waypoints assigned"));
}
}  // namespace

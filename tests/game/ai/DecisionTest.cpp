// The NPC's senses and progress tests: what each answers, what it changes on
// the way, and the values the shared assets keep between NPCs.
#include <cmath>
#include <string>
#include <vector>

#include "ai/ClassStats.h"
#include "ai/GeneralStats.h"
#include "ai/State.h"
#include "ai/StateController.h"
#include "ai/decisions/AdvanceCoverDecision.h"
#include "ai/decisions/ClearShotDecision.h"
#include "ai/decisions/EngageDecision.h"
#include "ai/decisions/FocusDecision.h"
#include "ai/decisions/HearDecision.h"
#include "ai/decisions/LookDecision.h"
#include "ai/decisions/TakeCoverDecision.h"
#include "ai/decisions/TargetDeadDecision.h"
#include "ai/decisions/WaitedDecision.h"
#include "health/HealthManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Random.h"
#include "support/GameFixture.h"

using namespace EnemyAI;

namespace {
// Used only for the obstacle mask. Wall() puts its boxes on kCoverLayer instead, so the tests here
// that block a line do it through the cover mask.
constexpr int kWallLayer = 0;
constexpr int kCoverLayer = 8;
constexpr int kTargetLayer = 10;
// Marks a personal target that nothing has written. No test places an enemy or an alert at this
// point, so finding it afterwards proves that the decision left the field alone.
const Vector3 kUntouched{7, 7, 7};

// Builds a world of one physics module, shared state and stats assets, and small helpers for NPCs,
// enemies and walls. Tests mostly call Decide directly on an NPC, so one answer and its side
// effects can be checked without running a whole state machine.
class Senses : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine->AddModule(std::make_unique<PhysicsWorld>());
        remain = Add<State>("remain");
        idle = Add<State>("idle");
        stats = Add<GeneralStats>("stats");
        stats->coverMask = LayerMask::Only(kCoverLayer);
        stats->obstacleMask = LayerMask::Only(kWallLayer);
        stats->targetMask = LayerMask::Only(kTargetLayer);
    }
    template <class T>
    T* Add(const std::string& id) {
        // The asset store takes ownership through the unique_ptr and the caller gets a borrowed
        // pointer. The cast holds because the object handed in was just made as a T.
        return static_cast<T*>(engine->Assets().Add("test/" + id, std::make_unique<T>()));
    }
    // An NPC facing +z: sight 20 units in a 90 degree cone, senses 8 (near 4).
    StateController* Npc(Vector3 at = {}, State* initial = nullptr) {
        SceneObject* o = engine->CreateObject("Npc");
        // Kept inactive until the fields below are set, so that hooks run on activation already
        // find a state, stats and sense ranges.
        o->SetActive(false);
        o->GetTransform().SetPosition(at);
        auto* c = o->AddComponent<StateController>();
        // Without an initial state the NPC gets idle, which is given no transitions here, so
        // running frames does not move it to another state.
        c->currentState = initial ? initial : idle;
        c->remainState = remain;
        c->generalStats = stats;
        c->viewRadius = 20;
        c->viewAngle = 90;
        c->perceptionRadius = 8;
        o->SetActive(true);
        // Written after activation, so the marker replaces whatever the hooks may have left in the
        // field.
        c->personalTarget = kUntouched;
        return c;
    }
    // Something the senses can find: a ball on the target layer.
    SceneObject* Body(Vector3 at, const char* name = "Body") {
        SceneObject* o = engine->CreateObject(name);
        o->SetLayer(kTargetLayer);
        o->GetTransform().SetPosition(at);
        o->AddComponent<SphereCollider>();
        return o;
    }
    // An enemy that can be hurt; `findable` gives it a ball on the target layer.
    SceneObject* Enemy(Vector3 at, bool findable = true) {
        // Without the ball the enemy has no collider, so a physics search cannot return it, yet it
        // can still be the NPC's aim target. Sight tests use this to separate the collider that is
        // found from the enemy that is meant.
        SceneObject* o = findable ? Body(at, "Enemy") : engine->CreateObject("Enemy");
        o->GetTransform().SetPosition(at);
        o->AddComponent<HealthManager>();
        return o;
    }
    // A thin slab across the z axis. With a centre of {0, 1, 5} it spans x from -3 to 3, y from -2
    // to 4 and z from 4.75 to 5.25, so it cuts a line along +z at ground level as well as one from
    // a raised eye.
    SceneObject* Wall(Vector3 centre) {
        SceneObject* o = engine->CreateObject("Wall");
        o->SetLayer(kCoverLayer);
        o->GetTransform().SetPosition(centre);
        o->GetTransform().SetLocalScale({6, 6, 0.5f});
        o->AddComponent<BoxCollider>();
        return o;
    }
    // The radius is not set here. A test that wants the sphere to find something must call
    // OnEnableDecision first, which takes the radius from the NPC passed in.
    FocusDecision* Focus(const std::string& id, FocusDecision::Sense sense, bool invalidate = false) {
        auto* f = Add<FocusDecision>(id);
        f->sense = sense;
        f->invalidateCoverSpot = invalidate;
        return f;
    }
    // Removes what a table case built, so the next case starts from an empty world.
    void Clear(std::vector<SceneObject*>& built) {
        // Only scene objects go. Assets such as the decisions and stats outlive a case, so a field
        // changed on one of them carries over to the next.
        for (SceneObject* o : built) DestroyNow(o);
        built.clear();
    }
    void Frame() { engine->Frame(1.0f / 60.0f); }
    State* remain = nullptr;
    State* idle = nullptr;
    GeneralStats* stats = nullptr;
};

// The angle is measured on the ground from +z, the way an NPC faces, towards +x: 0 degrees gives
// {0, 0, distance} and 90 gives {distance, 0, 0}. AtAngle(44, 10) is about {6.9, 0, 7.2}.
Vector3 AtAngle(float degrees, float distance) {
    const float r = degrees * Mathf::Deg2Rad;
    return {std::sin(r) * distance, 0, std::cos(r) * distance};
}

TEST_F(Senses, SightTestsTheConeOnTheFirstColliderFoundAndTheLineOnTheEnemy) {
    struct Case {
        const char* label;
        Vector3 enemy;
        bool enemyFindable;
        bool bystander;  // an extra ball on the target layer
        Vector3 bystanderAt;
        bool wall;  // cover between the NPC and the enemy
        bool enemyDead;
        bool expect;
    };
    // The view angle of 90 allows 45 degrees to each side, hence the pair at 44 and 46. In the two
    // bystander cases the enemy has no collider, so the ball alone meets the cone: a ball behind
    // spoils an enemy straight ahead, while a ball on the NPC itself lets through an enemy 135
    // degrees off its facing.
    const Case cases[] = {
        {"enemy ahead", {0, 0, 10}, true, false, {}, false, false, true},
        {"only collider found lies behind, enemy ahead", {0, 0, 10}, false, true, {0, 0, -5}, false, false, false},
        {"collider at the NPC's own position passes the cone", {10, 0, -10}, false, true, {0, 0, 0}, false, false, true},
        {"just inside half the view angle", AtAngle(44, 10), true, false, {}, false, false, true},
        {"just outside half the view angle", AtAngle(46, 10), true, false, {}, false, false, false},
        {"cover between", {0, 0, 10}, true, false, {}, true, false, false},
        {"beyond the view radius", {0, 0, 21}, true, false, {}, false, false, false},
        {"dead enemy", {0, 0, 10}, true, false, {}, false, true, false},
    };
    auto* look = Add<LookDecision>("look");
    std::vector<SceneObject*> built;
    for (const Case& c : cases) {
        StateController* npc = Npc();
        built.push_back(&npc->Owner());
        SceneObject* enemy = Enemy(c.enemy, c.enemyFindable);
        built.push_back(enemy);
        // Set straight on the component, so the case does not depend on how damage leads to death.
        enemy->GetComponent<HealthManager>()->dead = c.enemyDead;
        if (c.bystander) built.push_back(Body(c.bystanderAt));
        if (c.wall) built.push_back(Wall({0, 1, 5}));
        npc->aimTarget = enemy;
        npc->targetInSight = true;  // the test clears it first

        EXPECT_EQ(look->Decide(*npc), c.expect) << c.label;
        EXPECT_EQ(npc->targetInSight, c.expect) << c.label;
        // A yes stores the enemy's position, not that of the collider that passed the cone: the
        // third case expects {10, 0, -10} although the ball is at the origin. A no must leave the
        // marker in place.
        EXPECT_EQ(npc->personalTarget, c.expect ? c.enemy : kUntouched) << c.label;
        Clear(built);
    }
}

TEST_F(Senses, SightWithoutAnEnemyAnswersNoEvenWithSomethingInFront) {
    auto* look = Add<LookDecision>("look");
    // The aim target stays unset. The ball is well inside the cone and the view radius, so only
    // the lack of an enemy can make the answer no.
    StateController* npc = Npc();
    Body({0, 0, 5});
    EXPECT_FALSE(look->Decide(*npc));
    EXPECT_EQ(npc->personalTarget, kUntouched);
}

TEST_F(Senses, AHurtNpcWithAClearLineKnowsWithoutAQueryExceptThroughTheNearSense) {
    using S = FocusDecision::Sense;
    struct Case {
        const char* label;
        S sense;
        bool wall;
        bool expect;
    };
    // All cases share the same hurt NPC and an enemy 15 units ahead. Only the sense and the wall
    // differ, so each answer shows whether that sense takes the short cut and whether cover closes
    // it.
    const Case cases[] = {
        {"near ignores the hurt and finds nothing", S::NEAR, false, false},
        {"perception answers from the hurt", S::PERCEPTION, false, true},
        {"view answers from the hurt", S::VIEW, false, true},
        {"view with cover between falls back to its sphere", S::VIEW, true, false},
    };
    std::vector<SceneObject*> built;
    int n = 0;
    for (const Case& c : cases) {
        // Never enabled, so the radius is 0 and the sphere reaches no one:
        // only the hurt can answer yes.
        FocusDecision* focus = Focus("focus" + std::to_string(n++), c.sense);
        StateController* npc = Npc();
        built.push_back(&npc->Owner());
        SceneObject* enemy = Enemy({0, 0, 15});
        built.push_back(enemy);
        if (c.wall) built.push_back(Wall({0, 1, 5}));
        npc->aimTarget = enemy;
        npc->variables.feelAlert = true;
        EXPECT_EQ(focus->Decide(*npc), c.expect) << c.label;
        // A yes taken from the hurt is not a sighting, so code that relies on targetInSight must
        // not read it as one.
        EXPECT_FALSE(npc->targetInSight) << c.label;
        EXPECT_EQ(npc->personalTarget, kUntouched) << c.label << ": the hurt says nothing about where";
        // The decision reads this flag without clearing it, unlike hearing, which uses its alert
        // up.
        EXPECT_TRUE(npc->variables.feelAlert) << c.label;
        Clear(built);
    }
}

TEST_F(Senses, TheFocusSphereFindsTheEnemyAndMayGiveUpTheCoverSpot) {
    struct Case {
        const char* label;
        bool invalidate;
        bool wall;
        bool expect;
        bool spotKept;
    };
    // The enemy is at 6 units, inside the perception radius of 8. The last case has the option to
    // give up the spot switched on but a wall in between, which shows that the spot is dropped
    // only when the sense succeeds.
    const Case cases[] = {
        {"found, spot given up", true, false, true, false},
        {"found, spot kept", false, false, true, true},
        {"cover between: not found, spot kept", true, true, false, true},
    };
    std::vector<SceneObject*> built;
    int n = 0;
    const Vector3 spot{3, 0, -3};
    for (const Case& c : cases) {
        FocusDecision* focus = Focus("focus" + std::to_string(n++), FocusDecision::Sense::PERCEPTION, c.invalidate);
        StateController* npc = Npc();
        built.push_back(&npc->Owner());
        SceneObject* enemy = Enemy({0, 0, 6});
        built.push_back(enemy);
        if (c.wall) built.push_back(Wall({0, 1, 3}));
        npc->aimTarget = enemy;
        npc->SetCoverSpot(spot);
        // Copies the perception radius of 8 into the asset. Without this call the radius would be
        // 0 and the two cases that expect a find would fail.
        focus->OnEnableDecision(*npc);
        EXPECT_EQ(focus->Decide(*npc), c.expect) << c.label;
        EXPECT_EQ(npc->targetInSight, c.expect) << c.label;
        EXPECT_EQ(npc->personalTarget, c.expect ? Vector3(0, 0, 6) : kUntouched) << c.label;
        // Positive infinity stands for having no cover spot.
        EXPECT_EQ(npc->CoverSpot(), c.spotKept ? spot : Vector3::positiveInfinity()) << c.label;
        Clear(built);
    }
}

TEST_F(Senses, TheFocusRadiusIsZeroUntilEnabledAndTheLastNpcToEnableItSetsItForAll) {
    FocusDecision* focus = Focus("focus", FocusDecision::Sense::PERCEPTION);
    StateController* a = Npc({0, 0, 0});
    a->aimTarget = Enemy({0, 0, 5});
    // The NPCs stand 50 units apart, far more than either radius, so neither sphere can reach the
    // other's enemy. Each has its own enemy 5 units away, which a radius of 8 reaches and b's
    // radius of 3 does not.
    StateController* b = Npc({50, 0, 0});
    b->perceptionRadius = 3;
    b->aimTarget = Enemy({50, 0, 5});

    EXPECT_FALSE(focus->Decide(*a)) << "radius 0 until a state enables the asset";
    focus->OnEnableDecision(*a);
    EXPECT_FLOAT_EQ(focus->radius, 8);
    EXPECT_TRUE(focus->Decide(*a));
    EXPECT_TRUE(focus->Decide(*b)) << "b senses with a's radius";
    focus->OnEnableDecision(*b);
    Frame();  // a new tick: sight is tested afresh
    EXPECT_FALSE(focus->Decide(*a)) << "b's smaller radius now holds for a too";

    struct Case {
        FocusDecision::Sense sense;
        float radius;
    } radii[] = {{FocusDecision::Sense::NEAR, 4}, {FocusDecision::Sense::PERCEPTION, 8}, {FocusDecision::Sense::VIEW, 20}};
    // The sense is read when the hook runs, so one asset can be switched and enabled again. For a,
    // with a perception radius of 8 and a view radius of 20, NEAR gives half of 8, PERCEPTION the
    // full 8 and VIEW 20.
    for (auto& r : radii) {
        focus->sense = r.sense;
        focus->OnEnableDecision(*a);
        EXPECT_FLOAT_EQ(focus->radius, r.radius) << static_cast<int>(r.sense);
    }
}

TEST_F(Senses, AnAlertIsHeardOnceAndTheFlagAnswersWithoutAnEnemy) {
    auto* hear = Add<HearDecision>("hear");
    StateController* npc = Npc();
    // At 30 units the enemy is beyond both the view radius of 20 and the perception radius of 8,
    // so a yes can come only from the alert.
    npc->aimTarget = Enemy({0, 0, 30});
    npc->AlertCallback({5, 0, 5});
    EXPECT_TRUE(hear->Decide(*npc));
    EXPECT_FALSE(npc->variables.hearAlert);
    EXPECT_FALSE(hear->Decide(*npc)) << "one alert, one yes";
    // Checked after the second, refused call too: using up the alert does not erase the place it
    // came from.
    EXPECT_EQ(npc->personalTarget, Vector3(5, 0, 5));

    Body({0, 0, 2});  // well inside the senses, yet hearing needs a sound
    EXPECT_FALSE(hear->Decide(*npc));

    npc->aimTarget = nullptr;
    // Sets the flag directly, without AlertCallback, to show that the answer depends on the flag
    // alone.
    npc->variables.hearAlert = true;
    EXPECT_TRUE(hear->Decide(*npc)) << "the flag answers, enemy or not";
}

TEST_F(Senses, AWaitOfZeroIsOverAtOnceAndEveryNpcWaitsOnItsOwn) {
    auto* none = Add<WaitedDecision>("none");
    none->maxTimeToWait = 0;
    StateController* a = Npc();
    engine->Advance(0.5f);
    none->OnEnableDecision(*a);
    EXPECT_TRUE(none->Decide(*a));

    // The fixed seed makes any random wait the same on each run. The times below are still chosen
    // to exceed the maximum of 3 seconds, so the result does not hang on the value drawn.
    Random::InitState(7);
    auto* wait = Add<WaitedDecision>("wait");
    wait->maxTimeToWait = 3;
    StateController* b = Npc();
    EXPECT_TRUE(wait->Decide(*b)) << "an NPC that never started this wait has nothing to wait for";
    wait->OnEnableDecision(*a);
    // b enters a state holding the same asset and re-runs its hooks four
    // times a second for longer than a's longest wait.
    for (int i = 0; i < 13; ++i) {
        wait->OnEnableDecision(*b);
        engine->Advance(0.25f);
    }
    // The loop ran 13 steps of 0.25, or 3.25 seconds, since a began, so even the longest wait is
    // over. A start time kept in the shared asset would have been pushed on by b and fail here.
    EXPECT_TRUE(wait->Decide(*a)) << "b's restarts do not hold a back";
    wait->OnEnableDecision(*a);
    engine->Advance(3.05f);
    // b last restarted 0.25 seconds before the loop ended, so 3.30 seconds have passed for it and
    // 3.05 for a. Both exceed the maximum of 3.
    EXPECT_TRUE(wait->Decide(*b)) << "a's restart does not hold b back";
    EXPECT_TRUE(wait->Decide(*a));
}

TEST_F(Senses, EngagingBlindEndsAfterTheBlindTimeAndStartsAgainAtOnce) {
    auto* look = Add<LookDecision>("look");
    FocusDecision* near = Focus("near", FocusDecision::Sense::PERCEPTION);
    auto* engage = Add<EngageDecision>("engage");
    engage->isViewing = look;
    engage->targetNear = near;
    StateController* npc = Npc();
    near->OnEnableDecision(*npc);
    npc->blindEngageTime = 30;
    // At 40 units neither the view radius of 20 nor the perception radius of 8 reaches the enemy,
    // so only the blind time can keep the NPC engaged.
    SceneObject* enemy = Enemy({0, 0, 40});  // out of sight and senses
    npc->aimTarget = enemy;

    // What the attack and cover actions do every tick: count the blind time.
    const float dt = 1.0f / 60.0f;
    int noAt = -1;
    // The limit of 31 seconds gives one second of slack over the blind time of 30, so a decision
    // that never says no ends the loop with noAt still at -1 instead of hanging the test.
    for (int tick = 0; tick < 60 * 31 && noAt < 0; ++tick) {
        npc->variables.blindEngageTimer += dt;
        if (!engage->Decide(*npc)) noAt = tick;
    }
    ASSERT_GE(noAt, 0) << "never gave up";
    // Ticks count from 0, so noAt + 1 steps have been added by the first no. Two ticks of
    // tolerance absorb the rounding from summing 1/60 about 1800 times.
    EXPECT_NEAR((noAt + 1) * dt, 30.0f, 2 * dt);
    // The refusal itself clears the timer, which is why the very next call says yes again although
    // the enemy is still unseen.
    EXPECT_FLOAT_EQ(npc->variables.blindEngageTimer, 0);
    EXPECT_TRUE(engage->Decide(*npc)) << "the reset timer engages again";

    // Just under the limit, a yes could also come from the timer alone. The reset to 0 checked
    // below is what proves that the enemy was seen.
    npc->variables.blindEngageTimer = 29.9f;
    enemy->GetTransform().SetPosition({0, 0, 5});
    // Carries the new position over to the collider before the next query. The frame that follows
    // starts a new tick, so the earlier failed sighting is not reused.
    Physics::SyncTransforms();
    Frame();
    EXPECT_TRUE(engage->Decide(*npc));
    EXPECT_FLOAT_EQ(npc->variables.blindEngageTimer, 0) << "seeing the enemy resets the blind time";
}

TEST_F(Senses, EngageAsksTheSecondSenseOnlyWhenSightSaysNo) {
    auto* look = Add<LookDecision>("look");
    // Whether the second sense ran shows in the cover spot it gives up.
    FocusDecision* near = Focus("near", FocusDecision::Sense::PERCEPTION, true);
    auto* engage = Add<EngageDecision>("engage");
    engage->isViewing = look;
    engage->targetNear = near;
    struct Case {
        const char* label;
        Vector3 enemy;  // ahead: seen; behind: only sensed
        // Both enemies are 5 units away, inside the second sense's radius of 8, so that sense
        // would find either one and drop the spot. A kept spot therefore means it was not asked.
        bool spotKept;
    } cases[] = {{"seen", {0, 0, 5}, true}, {"sensed behind", {0, 0, -5}, false}};
    std::vector<SceneObject*> built;
    for (auto& c : cases) {
        StateController* npc = Npc();
        built.push_back(&npc->Owner());
        near->OnEnableDecision(*npc);
        SceneObject* enemy = Enemy(c.enemy);
        built.push_back(enemy);
        npc->aimTarget = enemy;
        npc->SetCoverSpot({1, 0, 1});
        EXPECT_TRUE(engage->Decide(*npc)) << c.label;
        EXPECT_EQ(npc->CoverSpot() == Vector3(1, 0, 1), c.spotKept) << c.label;
        Clear(built);
    }
}

TEST_F(Senses, AdvancingFromCoverIsTestedOnlyAfterMoreThanTheAssetsWaitRounds) {
    struct Case {
        const char* label;
        int chance;
        bool enemyClose;
        bool expect;
    };
    const Case cases[] = {
        {"sure roll, enemy far", 100, false, true},
        {"no chance", 0, false, false},
        {"sure roll, enemy close", 100, true, false},
    };
    auto* cls = Add<ClassStats>("class");
    FocusDecision* near = Focus("near", FocusDecision::Sense::NEAR);
    auto* advance = Add<AdvanceCoverDecision>("advance");
    // The count must exceed this number, so with 1 the chance and the near sense are first tested
    // after the second run of the hook.
    advance->waitRounds = 1;
    advance->targetNear = near;
    std::vector<SceneObject*> built;
    Random::InitState(3);
    for (const Case& c : cases) {
        // The class asset is shared by all cases, so the chance is written anew for each one
        // before its NPC decides.
        cls->changeCoverChance = c.chance;
        StateController* npc = Npc();
        built.push_back(&npc->Owner());
        npc->classStats = cls;
        near->OnEnableDecision(*npc);
        // The near radius is half of 8, so 4: an enemy at 2 is sensed and blocks the advance, and
        // one at 15 is not.
        SceneObject* enemy = Enemy(c.enemyClose ? Vector3(0, 0, 2) : Vector3(0, 0, 15));
        built.push_back(enemy);
        npc->aimTarget = enemy;

        advance->OnEnableDecision(*npc);
        EXPECT_FALSE(advance->Decide(*npc)) << c.label << ": one round is not enough";
        EXPECT_EQ(npc->variables.waitRounds, 1) << c.label << ": a no before the test keeps the count";
        // Each run of the hook adds one round to the NPC's own count. This makes it 2, which is
        // more than 1, so the next call carries out the test and sets the count back to 0 whether
        // the answer is yes or no.
        advance->OnEnableDecision(*npc);
        EXPECT_EQ(advance->Decide(*npc), c.expect) << c.label;
        EXPECT_EQ(npc->variables.waitRounds, 0) << c.label << ": the test starts the count again";
        // With the count back at 0 even a sure roll is refused until enough rounds have passed
        // again.
        EXPECT_FALSE(advance->Decide(*npc)) << c.label;
        Clear(built);
    }
}

TEST_F(Senses, AnNpcInAnAdvanceStateLeavesAtTheSecondRunOfItsHooks) {
    auto* cls = Add<ClassStats>("class");
    cls->changeCoverChance = 100;
    auto* advance = Add<AdvanceCoverDecision>("advance");
    advance->targetNear = Focus("near", FocusDecision::Sense::NEAR);
    State* cover = Add<State>("cover");
    State* moveUp = Add<State>("moveUp");
    // On a yes the NPC goes to moveUp. On a no it gets the same asset that Npc() sets as
    // remainState, which means staying where it is.
    cover->transitions = {{advance, moveUp, remain}};
    StateController* npc = Npc({}, cover);
    npc->classStats = cls;
    // Far outside the near radius, so the near sense cannot hold the NPC back and, with a chance
    // of 100, only the round count delays the move.
    npc->aimTarget = Enemy({0, 0, 30});
    engine->Advance(1.05f);  // the first round: on the first run of the hooks
    EXPECT_EQ(npc->currentState.Get(), cover);
    // Brings the total to 2.05 seconds. The extra 0.05 keeps both checks a little past the moment
    // when the hooks run, not right on it.
    engine->Advance(1.0f);
    EXPECT_EQ(npc->currentState.Get(), moveUp);
}

TEST_F(Senses, TakingCoverWaitsForTheEndOfTheBurstAndNeedsASpot) {
    struct Case {
        const char* label;
        float shots, inRound, inCover, coverTime;
        bool spot;
        bool expect;
    };
    // The last two cases fix the edge: 5 of 5 seconds in cover still allows a yes and 5.01 does
    // not, so only a timer strictly above the cover time refuses.
    const Case cases[] = {
        {"burst unfinished, spot claimed", 3, 7, 0, 5, true, false},
        {"burst over", 7, 7, 0, 5, true, true},
        {"burst over, no spot", 7, 7, 0, 5, false, false},
        {"hid for exactly the cover time", 7, 7, 5, 5, true, true},
        {"hid longer than the cover time", 7, 7, 5.01f, 5, true, false},
    };
    auto* take = Add<TakeCoverDecision>("take");
    // One NPC serves all cases. That works because each case rewrites the four variables and the
    // cover spot, so nothing is left over from the case before.
    StateController* npc = Npc();
    for (const Case& c : cases) {
        npc->variables.currentShots = c.shots;
        npc->variables.shotsInRound = c.inRound;
        npc->variables.waitInCoverTimer = c.inCover;
        npc->variables.coverTime = c.coverTime;
        npc->SetCoverSpot(c.spot ? Vector3(2, 0, 2) : Vector3::positiveInfinity());
        EXPECT_EQ(take->Decide(*npc), c.expect) << c.label;
    }
}

TEST_F(Senses, AClearShotIsAlwaysYesButItsSenseStillActs) {
    FocusDecision* near = Focus("near", FocusDecision::Sense::PERCEPTION, true);
    auto* clear = Add<ClearShotDecision>("clear");
    clear->targetNear = near;
    StateController* npc = Npc();
    near->OnEnableDecision(*npc);
    npc->aimTarget = Enemy({0, 0, 6});
    npc->SetCoverSpot({1, 0, 1});
    // Stands between the NPC and the enemy at 6 units, so the sense fails on the first call and,
    // although set to give up the cover spot, leaves it in place.
    SceneObject* wall = Wall({0, 1, 3});
    EXPECT_TRUE(clear->Decide(*npc)) << "blocked sight";
    EXPECT_FALSE(npc->targetInSight);
    EXPECT_EQ(npc->CoverSpot(), Vector3(1, 0, 1));

    DestroyNow(wall);
    // A new tick is needed, since sight is tested once per tick and the blocked result would
    // otherwise still hold after the wall is gone.
    Frame();
    EXPECT_TRUE(clear->Decide(*npc));
    EXPECT_TRUE(npc->targetInSight) << "the sense found the enemy on the way";
    EXPECT_EQ(npc->CoverSpot(), Vector3::positiveInfinity());

    clear->targetNear = nullptr;
    EXPECT_TRUE(clear->Decide(*npc)) << "no sense assigned";
}

TEST_F(Senses, ADeadTargetIsReadFromTheRootOfItsHierarchy) {
    auto* dead = Add<TargetDeadDecision>("dead");
    StateController* npc = Npc();
    EXPECT_FALSE(dead->Decide(*npc)) << "no enemy";

    SceneObject* root = engine->CreateObject("Fighter");
    auto* health = root->AddComponent<HealthManager>();
    SceneObject* arm = engine->CreateObject("Arm");
    // Only the root carries a HealthManager, so aiming at the arm finds a health state only by
    // climbing to the top of the hierarchy.
    arm->GetTransform().SetParent(&root->GetTransform());
    npc->aimTarget = arm;
    EXPECT_FALSE(dead->Decide(*npc));
    health->dead = true;
    EXPECT_TRUE(dead->Decide(*npc)) << "the arm's root is dead";

    // Drops earlier messages, so the one found below must come from deciding on the crate.
    log.Clear();
    SceneObject* crate = engine->CreateObject("Crate");
    // The crate is its own root and has no HealthManager. Such a target counts as not dead and the
    // decision logs a message naming it.
    npc->aimTarget = crate;
    EXPECT_FALSE(dead->Decide(*npc));
    EXPECT_TRUE(log.Contains("Assign a health manager toCrate"));
}

TEST_F(Senses, TheAuthoredDecisionsLoadWithTheirSensesWired) {
    const char* ids[] = {"look", "focus_near", "focus_perception", "focus_view", "hear", "feel_alert", "end_burst",
                         "reached_point", "waited", "target_dead", "take_cover", "clear_shot", "engage",
                         "advance_cover"};
    for (const char* id : ids)
        EXPECT_NE(engine->Assets().Load<Decision>(std::string("ai/decisions/") + id), nullptr) << id;
    // Catches problems that were logged while an asset still loaded, which the null checks above
    // would not show.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    auto* engage = engine->Assets().Load<EngageDecision>("ai/decisions/engage");
    // An assertion instead of an expectation, because the lines after it dereference the pointer
    // and the test must stop here if it is null.
    ASSERT_NE(engage, nullptr);
    EXPECT_NE(engage->isViewing.Get(), nullptr);
    EXPECT_NE(engage->targetNear.Get(), nullptr);
    auto* advance = engine->Assets().Load<AdvanceCoverDecision>("ai/decisions/advance_cover");
    ASSERT_NE(advance, nullptr);
    ASSERT_NE(advance->targetNear.Get(), nullptr);
    // The kind of sense matters as well as its presence: a wider one would find enemies further
    // off and so refuse advances that the near sense allows.
    EXPECT_EQ(advance->targetNear->sense, FocusDecision::Sense::NEAR);
    EXPECT_NE(engine->Assets().Load<ClearShotDecision>("ai/decisions/clear_shot")->targetNear.Get(), nullptr);
}
}  // namespace

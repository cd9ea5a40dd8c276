// The movement and cover actions on a baked navigation mesh: the patrol
// round, searching, choosing and claiming cover, time and turning in cover,
// returning to cover, sidestepping while aiming, and the speeds they set.
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ai/CoverLookup.h"
#include "ai/EnemyAnimation.h"
#include "ai/GeneralStats.h"
#include "ai/State.h"
#include "ai/StateController.h"
#include "ai/actions/ExitFocusAction.h"
#include "ai/actions/FindCoverAction.h"
#include "ai/actions/FocusMoveAction.h"
#include "ai/actions/GoToShotSpotAction.h"
#include "ai/actions/PatrolAction.h"
#include "ai/actions/ReturnToCoverAction.h"
#include "ai/actions/SearchAction.h"
#include "ai/actions/TakeCoverAction.h"
#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/HumanoidRig.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavTypes.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Random.h"
#include "platform/scene/Time.h"
#include "platform/scene/Types.h"
#include "support/GameFixture.h"

using namespace EnemyAI;

namespace {
constexpr int kCoverLayer = 8;
constexpr float kDt = 1.0f / 60.0f;
// Positive infinity stands for "no position", both for a cover spot and for the point an NPC
// attends to.
const Vector3 kNowhere = Vector3::positiveInfinity();

// Most tests call an action's hooks by hand on an NPC that sits in an idle state, then read the
// agent, the controller and the animation flags. Blocks are placed first, then the mesh is baked,
// and the NPCs come last.
class Move : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        RegisterAnimTypes();
        RegisterNavTypes();
        engine->AddModule(std::make_unique<PhysicsWorld>());
        engine->AddModule(std::make_unique<NavigationSystem>());
        engine->AddModule(std::make_unique<AnimationSystem>());
        SceneObject* ground = engine->CreateObject("Ground");
        ground->GetTransform().SetPosition({0, -0.5f, 0});
        // The ground is one unit thick and centred at -0.5, so its top is at height 0. It reaches
        // 30 units from the origin in x and z.
        ground->GetTransform().SetLocalScale({60, 1, 60});
        ground->AddComponent<BoxCollider>();
        idle = Add<State>("idle");
        remain = Add<State>("remain");
        stats = Add<GeneralStats>("stats");
        // The mask holds one bit per layer, so the layer number has to be shifted: layer 8 becomes
        // bit 8.
        stats->coverMask = LayerMask(1u << kCoverLayer);
        // Distinct speeds, so a test can tell which one an action chose.
        stats->patrolSpeed = 1.5f;
        stats->chaseSpeed = 3;
        stats->evadeSpeed = 7;
        stats->patrolWaitTime = 0.5f;
    }
    template <class T>
    T* Add(const std::string& id) {
        return static_cast<T*>(engine->Assets().Add("test/" + id, std::make_unique<T>()));
    }
    // A block is a unit cube, so a centre height of 0.5 stands it on the ground. One centred at z
    // 5 fills z from 4.5 to 5.5.
    SceneObject* Block(Vector3 centre) {
        SceneObject* o = engine->CreateObject("Cover");
        o->SetLayer(kCoverLayer);
        o->GetTransform().SetPosition(centre);
        o->AddComponent<BoxCollider>();
        return o;
    }
    // Cover must exist before this call to be part of the mesh. A failed assertion returns from
    // this helper only, and the calling test runs on.
    void Bake() { ASSERT_TRUE(engine->Module<NavigationSystem>()->Bake()); }
    // An NPC with an agent and (optionally) an animated body; its fields are
    // set before its creation hook, and it sits in a state that does nothing
    // unless one is given, so tests can call the action hooks themselves.
    StateController* Npc(Vector3 at, Vector3 target = kNowhere, State* state = nullptr, bool animated = false,
                         const std::string& name = "Npc") {
        SceneObject* o = engine->CreateObject(name);
        o->SetActive(false);
        o->GetTransform().SetPosition(at);
        if (animated) {
            // Only an animated NPC gets a controller with the Crouch flag, so tests that read or
            // set that flag must ask for one.
            o->AddComponent<HumanoidRig>();
            auto* anim = o->AddComponent<AnimationController>();
            anim->setup = engine->Assets().Load<AnimatorSetup>("anim/npc");
        }
        o->AddComponent<NavAgent>();
        auto* c = o->AddComponent<StateController>();
        c->currentState = state ? state : idle;
        c->remainState = remain;
        c->generalStats = stats;
        c->viewRadius = 30;
        c->viewAngle = 120;
        c->perceptionRadius = 4;  // nearRadius 2
        o->SetActive(true);
        // The target is set after activation, so it stands whatever the creation hook did to the
        // field.
        c->personalTarget = target;
        return c;
    }
    void Frames(int n) { engine->RunFrames(n, kDt); }
    static bool Crouching(StateController* c) { return c->enemyAnimation->anim->GetBool("Crouch"); }
    static Vector3 Position(StateController* c) { return c->GetTransform().Position(); }
    State* idle = nullptr;
    State* remain = nullptr;
    GeneralStats* stats = nullptr;
};

TEST_F(Move, TheAuthoredActionsLoadAsTheirTypes) {
    const std::pair<const char*, const char*> assets[] = {
        {"ai/actions/patrol", "PatrolAction"},
        {"ai/actions/search", "SearchAction"},
        {"ai/actions/find_cover", "FindCoverAction"},
        {"ai/actions/take_cover", "TakeCoverAction"},
        {"ai/actions/return_to_cover", "ReturnToCoverAction"},
        {"ai/actions/go_to_shot_spot", "GoToShotSpotAction"},
        {"ai/actions/focus_move", "FocusMoveAction"},
        {"ai/actions/exit_focus", "ExitFocusAction"},
    };
    // Each asset is loaded through the base type Action and then checked by its concrete type
    // name, so an id bound to the wrong action is caught.
    for (auto [id, type] : assets) {
        Action* a = engine->Assets().Load<Action>(id);
        ASSERT_NE(a, nullptr) << id;
        EXPECT_EQ(Types::NameOf(*a), type) << id;
    }
    // The upper bound is exclusive when the time is drawn: 2 and 5 give 2, 3 or 4 seconds.
    auto* take = engine->Assets().Load<TakeCoverAction>("ai/actions/take_cover");
    EXPECT_EQ(take->coverMin, 2);
    EXPECT_EQ(take->coverMax, 5);
    auto* focus = engine->Assets().Load<FocusMoveAction>("ai/actions/focus_move");
    EXPECT_NE(focus->clearShotDecision.Get(), nullptr) << "the sidestep asks the clear-shot test";
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(Move, PatrolVisitsTheWaypointsInOrderAndWaitsAtEach) {
    Bake();
    auto* patrol = Add<PatrolAction>("patrol");
    State* patrolling = Add<State>("patrolling");
    patrolling->actions.push_back(patrol);
    const std::vector<Vector3> route = {{0, 0, 0}, {3, 0, 0}, {3, 0, 3}};
    StateController* npc = Npc(route[0], kNowhere, patrolling);
    npc->patrolWayPoints = route;
    // The state runs the patrol here, so the agent is only adjusted and the engine's frames do the
    // rest.
    NavAgent* agent = npc->nav.Get();
    agent->stoppingDistance = 0.05f;
    agent->autoBraking = false;  // arrives at once, so the time spent at a waypoint is the wait

    // Each change of index: which index it became, how long the NPC had been
    // within the stopping distance of the waypoint it left.
    std::vector<int> visited;
    float atWaypoint = 0;
    int index = npc->waypointIndex;
    // The loop ends after five changes of waypoint, or after 30 seconds of game time, so an NPC
    // that gets stuck fails the comparison below instead of hanging the test.
    for (int frame = 0; frame < 60 * 30 && visited.size() < 5; ++frame) {
        Frames(1);
        Vector3 flat = Position(npc) - route[index];
        // Height is ignored because the agent's height on the mesh need not match the waypoint's
        // exactly.
        flat.y = 0;
        // The radius of 0.1 is wider than the stopping distance of 0.05, so the whole wait is
        // counted, along with the last bit of the approach.
        if (flat.Magnitude() <= 0.1f) atWaypoint += kDt;
        if (npc->waypointIndex != index) {
            visited.push_back(npc->waypointIndex);
            // With a wait of 0.5 seconds and frames of 1/60 second the accepted range is about
            // 0.467 to 0.7. The upper side is wider because time within 0.1 units before and after
            // the wait counts too.
            EXPECT_GE(atWaypoint, stats->patrolWaitTime - 2 * kDt)
                << "waited at waypoint " << index << " before leaving it";
            EXPECT_LE(atWaypoint, stats->patrolWaitTime + 0.2f) << "left waypoint " << index << " soon after the wait";
            EXPECT_EQ(npc->variables.patrolTimer, 0.0f);
            index = npc->waypointIndex;
            atWaypoint = 0;
        }
        // This holds on every frame, during the wait as well: the new destination is set in the
        // same frame in which the index changes.
        EXPECT_EQ(agent->Destination(), route[npc->waypointIndex]);
    }
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 0, 1, 2})) << "in list order, the first after the last";
    EXPECT_FLOAT_EQ(agent->speed, stats->patrolSpeed);
    EXPECT_FALSE(npc->focusSight);
}

TEST_F(Move, PatrolWithoutWaypointsLeavesTheAgentAlone) {
    Bake();
    auto* patrol = Add<PatrolAction>("patrol");
    StateController* npc = Npc({0, 0, 0});
    NavAgent* agent = npc->nav.Get();
    // A speed of 9 matches none of the speeds in the stats. If it survives, together with the
    // destination and the focus flag, the action returned before touching anything.
    agent->speed = 9;
    ASSERT_TRUE(agent->SetDestination({4, 0, 0}));
    npc->focusSight = true;
    patrol->Act(*npc);
    EXPECT_EQ(agent->Destination(), Vector3(4, 0, 0));
    EXPECT_EQ(agent->speed, 9.0f);
    EXPECT_TRUE(npc->focusSight);
}

TEST_F(Move, PatrolEntryGivesUpCoverAndTheAttendedPoint) {
    Bake();
    auto* patrol = Add<PatrolAction>("patrol");
    StateController* npc = Npc({0, 0, 0}, {5, 0, 5}, nullptr, true);
    // Everything the entry hook should clear is first set to the opposite, so a field that it
    // skipped would show up below.
    npc->SetCoverSpot({1, 0, 1});
    npc->enemyAnimation->anim->SetBool("Crouch", true);
    npc->enemyAnimation->ActivatePendingAim();
    npc->SetAiming(true);
    npc->focusSight = true;
    patrol->OnEnableAction(*npc);
    EXPECT_EQ(npc->CoverSpot(), kNowhere);
    // Releasing a claim keeps the NPC's entry and stores infinity in it. The lookup with at()
    // would throw if the entry had been erased.
    EXPECT_EQ(StateController::CoverSpots().at(npc->Owner().InstanceId()), kNowhere) << "the claim is released";
    EXPECT_EQ(npc->personalTarget, kNowhere);
    EXPECT_FALSE(Crouching(npc));
    EXPECT_FALSE(npc->enemyAnimation->PendingAim());
    EXPECT_FALSE(npc->Aiming());
    EXPECT_FALSE(npc->focusSight);
}

TEST_F(Move, AnNpcLeftWithoutARouteIsWarnedAboutAndStaysWhereItIs) {
    Bake();
    StateController* npc = Npc({2, 0, 1}, kNowhere, nullptr, false, "Sentry");
    PatrolAction::AssignStandingRoute(*npc);
    EXPECT_TRUE(log.Contains("No waypoints assigned for Sentry, enemy will remain idle", LogLevel::Warning));
    ASSERT_EQ(npc->patrolWayPoints.size(), 1u);
    EXPECT_EQ(npc->patrolWayPoints[0], Position(npc));
    // The standing route also becomes the agent's destination at once, without a patrol tick.
    EXPECT_EQ(npc->nav->Destination(), Position(npc));
}

TEST_F(Move, SearchGoesToTheLastKnownPositionAndStandsStillWithoutOne) {
    Bake();
    auto* search = Add<SearchAction>("search");
    State* searching = Add<State>("searching");
    searching->actions.push_back(search);
    const Vector3 lastKnown{6, 0, 4};
    StateController* npc = Npc({0, 0, 0}, lastKnown, searching);
    npc->SetCoverSpot({1, 0, 1});
    // The entry hook is called by hand, while the searching state calls Act on the frames that
    // follow. The point is about 7.2 units away, some 2.4 seconds at a chase speed of 3, so six
    // seconds are ample.
    search->OnEnableAction(*npc);
    EXPECT_EQ(npc->CoverSpot(), kNowhere) << "searching gives up the cover claim";
    Frames(60 * 6);
    EXPECT_LT(Vector3::Distance(Position(npc), lastKnown), 0.5f) << "walked to the last known position";
    EXPECT_FLOAT_EQ(npc->nav->speed, stats->chaseSpeed);

    // Nothing to search (as after a patrol): it stops where it stands.
    npc->personalTarget = kNowhere;
    // The position is taken after the target is cleared and before more frames run. The
    // destination must then move to where the NPC stands and must not stay at the old point.
    const Vector3 here = Position(npc);
    Frames(30);
    EXPECT_LT(Vector3::Distance(npc->nav->Destination(), here), 0.05f);
    EXPECT_LT(Vector3::Distance(Position(npc), here), 0.05f);
}

TEST_F(Move, FindCoverClaimsTheBestSpotAndRunsToIt) {
    SceneObject* cover = Block({0, 0.5f, 5});
    Bake();
    auto* find = Add<FindCoverAction>("find");
    StateController* npc = Npc({0, 0, 0}, {0, 0, 12});
    // One of five shots has been fired. Taking cover raises the count to five, which marks the
    // burst as done.
    npc->variables.shotsInRound = 5;
    npc->variables.currentShots = 1;
    find->OnEnableAction(*npc);
    EXPECT_EQ(npc->coverHash, cover->InstanceId());
    const Vector3 spot = npc->CoverSpot();
    ASSERT_NE(spot, kNowhere);
    // The cover stands between the NPC at z 0 and the target at z 12, and its near face is at 4.5.
    // A spot below 4.6 therefore has the block between it and the target.
    EXPECT_LT(spot.z, 4.6f) << "on the near side of the cover";
    EXPECT_EQ(StateController::CoverSpots().at(npc->Owner().InstanceId()), spot) << "claimed in the registry";
    EXPECT_EQ(npc->nav->Destination(), spot);
    EXPECT_FLOAT_EQ(npc->nav->speed, stats->evadeSpeed);
    EXPECT_EQ(npc->variables.currentShots, 5.0f) << "the burst counts as finished";
}

TEST_F(Move, FindCoverKeepsTheHeldSpotWhenTheOfferIsNoBetterOrTaken) {
    // Each case: what the NPC holds, and whether another NPC claims a spot
    // next to the one the index offers. Either way the NPC keeps what it
    // held (nothing, or its own spot) and runs there.
    struct Case {
        const char* label;
        Vector3 held;
        Vector3 otherOffset;  // from the offered spot; kNowhere: no other claim
    };
    // The held spot in the first case is about 2.2 units from the target, much nearer than the
    // offer by the block. In the third it is about 10.8 away, farther than the offer, so only the
    // other NPC's claim can stop the change.
    const Case cases[] = {
        {"held spot nearer the target", {1, 0, 10}, kNowhere},
        {"another NPC claimed a spot within nearRadius", kNowhere, {1.5f, 0, 0}},
        {"another NPC claimed the very spot, a spot is held", {-6, 0, 3}, {0, 0, 0}},
    };
    Block({0, 0.5f, 5});
    Bake();
    auto* find = Add<FindCoverAction>("find");
    // What the index offers this NPC from here, with nothing claimed.
    StateController* probe = Npc({0, 0, 0}, {0, 0, 12});
    // A separate NPC asks for the offer, so the NPCs under test start without an earlier search of
    // their own.
    const auto [offeredHash, offered] = probe->coverLookup->GetBestCoverSpot(*probe);
    ASSERT_NE(offered, kNowhere);
    // The probe is switched off and its claim released, so that it cannot compete for the spot in
    // the cases below.
    probe->Owner().SetActive(false);
    probe->SetCoverSpot(kNowhere);

    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StateController* npc = Npc({0, 0, 0}, {0, 0, 12}, nullptr, false, "Npc" + std::to_string(n));
        StateController* other = Npc({-8, 0, -8}, kNowhere, nullptr, false, "Other" + std::to_string(n++));
        if (c.otherOffset != kNowhere) other->SetCoverSpot(offered + c.otherOffset);
        npc->SetCoverSpot(c.held);
        npc->variables.shotsInRound = 4;
        // A real destination is set first. Without it the check after the search could not tell a
        // dropped destination from one that was never there.
        ASSERT_TRUE(npc->nav->SetDestination({5, 0, -5}));
        Frames(1);
        const Vector3 start = Position(npc);
        find->OnEnableAction(*npc);
        EXPECT_EQ(npc->CoverSpot(), c.held);
        EXPECT_EQ(npc->coverHash, -1) << "no cover taken";
        EXPECT_EQ(npc->nav->Destination(), c.held) << "runs to the spot it holds";
        // The burst counts as finished even though the offered spot was refused. It is left alone
        // only when there is no offer at all.
        EXPECT_EQ(npc->variables.currentShots, 4.0f);
        if (c.held == kNowhere) {
            // Nowhere to run: the earlier destination is dropped and it stays.
            Frames(30);
            EXPECT_LT(Vector3::Distance(Position(npc), start), 0.05f);
        }
        // The claims live in a registry shared by all NPCs. One left over from this case would
        // still block the same spot in the next, even with its owner switched off.
        other->SetCoverSpot(kNowhere);
        npc->SetCoverSpot(kNowhere);
        npc->Owner().SetActive(false);
        other->Owner().SetActive(false);
    }
    (void)offeredHash;
}

TEST_F(Move, AClaimedSpotOutsideNearRadiusDoesNotStopTheClaim) {
    SceneObject* cover = Block({0, 0.5f, 5});
    Bake();
    auto* find = Add<FindCoverAction>("find");
    StateController* npc = Npc({0, 0, 0}, {0, 0, 12});
    StateController* other = Npc({-8, 0, -8});
    // Asking the lookup directly takes nothing: the action below is still offered the same cover
    // and claims it.
    const Vector3 offered = npc->coverLookup->GetBestCoverSpot(*npc).second;
    // 2.5 units is just beyond nearRadius, against 1.5 in the refused case above, so the two tests
    // bracket the limit from both sides.
    other->SetCoverSpot(offered + Vector3(2.5f, 0, 0));  // nearRadius is 2
    find->OnEnableAction(*npc);
    EXPECT_EQ(npc->coverHash, cover->InstanceId());
    EXPECT_EQ(npc->CoverSpot(), offered);
}

TEST_F(Move, TheCoverTakenLastIsSkippedOnTheNextSearch) {
    SceneObject* nearCover = Block({0, 0.5f, 4});
    SceneObject* farCover = Block({0, 0.5f, 8});
    Bake();
    auto* find = Add<FindCoverAction>("find");
    StateController* npc = Npc({0, 0, 0}, {0, 0, 14});
    find->OnEnableAction(*npc);
    ASSERT_EQ(npc->coverHash, nearCover->InstanceId());
    const Vector3 first = npc->CoverSpot();
    // The once-a-second re-run searches again: the same cover is passed over
    // and the other one, nearer the target, is taken.
    find->OnEnableAction(*npc);
    EXPECT_EQ(npc->coverHash, farCover->InstanceId());
    EXPECT_NE(npc->CoverSpot(), first);
    EXPECT_GT(npc->CoverSpot().z, 6.0f);
    EXPECT_EQ(npc->nav->Destination(), npc->CoverSpot());
}

TEST_F(Move, WithNoUsableCoverTheNpcStopsAndKeepsItsBurst) {
    Bake();
    auto* find = Add<FindCoverAction>("find");
    StateController* npc = Npc({0, 0, 0}, {0, 0, 12});
    ASSERT_TRUE(npc->nav->SetDestination({5, 0, 5}));
    npc->variables.shotsInRound = 6;
    npc->variables.currentShots = 2;
    find->OnEnableAction(*npc);
    // With nothing offered the NPC is sent to its own position. That differs from a refused offer,
    // where the destination becomes the held spot, even an infinite one.
    EXPECT_EQ(npc->nav->Destination(), Position(npc));
    EXPECT_EQ(npc->variables.currentShots, 2.0f);
    EXPECT_EQ(npc->CoverSpot(), kNowhere);
}

TEST_F(Move, TimeInCoverIsDrawnFromTheBoundsAndOnlyWithASpot) {
    Bake();
    auto* take = Add<TakeCoverAction>("take");
    StateController* npc = Npc({0, 0, 0}, {0, 0, 10}, nullptr, true);

    // No spot: a tenth of a second, standing.
    npc->variables.feelAlert = true;
    // The alert and the timer are set first to show that entering cover resets both, with or
    // without a spot.
    npc->variables.waitInCoverTimer = 3;
    take->OnEnableAction(*npc);
    EXPECT_FLOAT_EQ(npc->variables.coverTime, 0.1f);
    EXPECT_FALSE(Crouching(npc));
    EXPECT_FALSE(npc->variables.feelAlert);
    EXPECT_EQ(npc->variables.waitInCoverTimer, 0.0f);

    // A spot: crouched, a whole 2, 3 or 4 seconds, never 5.
    npc->SetCoverSpot({0, 0, 0});
    Random::InitState(7);
    std::set<float> drawn;
    // With three equally likely values, 300 draws practically cannot miss one, so the exact set
    // can be compared. A 5 would prove that the upper bound had become inclusive.
    for (int i = 0; i < 300; ++i) {
        take->OnEnableAction(*npc);
        drawn.insert(npc->variables.coverTime);
    }
    EXPECT_EQ(drawn, (std::set<float>{2, 3, 4}));
    EXPECT_TRUE(Crouching(npc));
}

TEST_F(Move, TimeInCoverSkipsReloadingButTheBlindTimerDoesNot) {
    Bake();
    auto* take = Add<TakeCoverAction>("take");
    StateController* npc = Npc({0, 0, 0}, {0, 0, 10});
    take->OnEnableAction(*npc);
    // One frame gives DeltaTime a value above zero. The NPC's own state does nothing, so only the
    // three calls to Act below move the timers.
    Frames(1);
    const float dt = Time::DeltaTime();
    take->Act(*npc);
    npc->reloading = true;
    take->Act(*npc);
    take->Act(*npc);
    // Only the first of the three calls came before reloading began, so the wait grows by one
    // frame time and the blind timer by three.
    EXPECT_FLOAT_EQ(npc->variables.waitInCoverTimer, dt);
    EXPECT_FLOAT_EQ(npc->variables.blindEngageTimer, 3 * dt);
}

TEST_F(Move, CrouchedInCoverTheNpcTurnsToThePointUntilWithinFiveDegrees) {
    Bake();
    auto* take = Add<TakeCoverAction>("take");
    // The point is straight to the NPC's right: the wanted heading is +x.
    StateController* npc = Npc({0, 0, 0}, {10, 3, 0}, nullptr, true);
    npc->SetCoverSpot({0, 0, 0});
    take->OnEnableAction(*npc);
    Frames(1);
    Transform& t = npc->GetTransform();
    // The point is 3 units up, but the wanted heading is level: only the direction on the ground
    // counts.
    const Quaternion heading = Quaternion::LookRotation({1, 0, 0});

    struct Case {
        const char* label;
        float startDegrees;  // yaw away from the heading
        bool turns;
    };
    const Case cases[] = {
        {"far off: turns", 60, true},
        {"just over five degrees: turns", 5.5f, true},
        {"within five degrees: left alone", 4.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Quaternion start = Quaternion::AngleAxis(c.startDegrees, Vector3::up()) * heading;
        t.SetRotation(start);
        // The rotation is read back after being set, so the exact comparison for the unturned case
        // is made against the stored value.
        const Quaternion before = t.Rotation();
        take->Act(*npc);
        const float after = Quaternion::Angle(t.Rotation(), heading);
        if (c.turns) {
            // At 1/60 second a step covers 10/60, or one sixth, of the angle: 60 degrees becomes
            // 50 and 5.5 becomes about 4.6.
            const float expected = c.startDegrees * (1 - std::min(1.0f, 10 * Time::DeltaTime()));
            EXPECT_NEAR(after, expected, 0.3f) << "a slerp step of 10 x frame time";
        } else {
            EXPECT_EQ(t.Rotation(), before);
        }
    }
    // Standing (no spot, so no crouch) it does not turn at all.
    npc->SetCoverSpot(kNowhere);
    npc->enemyAnimation->anim->SetBool("Crouch", false);
    take->OnEnableAction(*npc);
    // 60 degrees is the same angle that made the crouched NPC turn, so here only the missing
    // crouch can explain why it stays.
    const Quaternion start = Quaternion::AngleAxis(60, Vector3::up()) * heading;
    t.SetRotation(start);
    const Quaternion before = t.Rotation();
    take->Act(*npc);
    EXPECT_EQ(t.Rotation(), before);
}

TEST_F(Move, ReturningToCoverKeepsAPendingAimOnlyForAShortStepBack) {
    Bake();
    auto* back = Add<ReturnToCoverAction>("back");
    struct Case {
        float away;
        bool keepsAim;
    };
    // The limit for a short step lies between the two distances. Beyond it both the aim and the
    // pending request for it are dropped before the run.
    const Case cases[] = {{0.4f, true}, {0.6f, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.away);
        StateController* npc = Npc({0, 0, 0}, {0, 0, 10}, nullptr, false, "Npc" + std::to_string(n++));
        // The spot is measured from where the NPC really stands after activation, so the distance
        // is exactly the one in the case.
        const Vector3 spot = Position(npc) + Vector3(c.away, 0, 0);
        npc->SetCoverSpot(spot);
        npc->enemyAnimation->ActivatePendingAim();
        npc->SetAiming(true);
        back->OnEnableAction(*npc);
        EXPECT_EQ(npc->enemyAnimation->PendingAim(), c.keepsAim);
        EXPECT_EQ(npc->Aiming(), c.keepsAim);
        EXPECT_EQ(npc->nav->Destination(), spot);
        EXPECT_FLOAT_EQ(npc->nav->speed, stats->chaseSpeed);
        // Off the spot the eyes leave the target.
        npc->focusSight = true;
        back->Act(*npc);
        EXPECT_FALSE(npc->focusSight);
        npc->Owner().SetActive(false);
    }
}

TEST_F(Move, ReturningToCoverWithoutASpotStopsAndOnTheSpotKeepsFocus) {
    Bake();
    auto* back = Add<ReturnToCoverAction>("back");
    StateController* npc = Npc({0, 0, 0}, {0, 0, 10});
    ASSERT_TRUE(npc->nav->SetDestination({5, 0, 5}));
    npc->enemyAnimation->ActivatePendingAim();
    back->OnEnableAction(*npc);
    EXPECT_EQ(npc->nav->Destination(), Position(npc));
    EXPECT_TRUE(npc->enemyAnimation->PendingAim()) << "stopping keeps the aim request";

    // The spot is the NPC's exact position, so Act sees it as being in place and leaves the focus
    // flag as it was.
    npc->SetCoverSpot(Position(npc));
    npc->focusSight = true;
    back->Act(*npc);
    EXPECT_TRUE(npc->focusSight) << "exactly on its spot";
}

TEST_F(Move, TheSidestepTurnsFirstThenStrafesAndAims) {
    // Whether the NPC halts to aim depends on where it was going on entry:
    // to its own cover spot it keeps strafing there while aiming.
    struct Case {
        const char* label;
        bool toCoverSpot;
    };
    const Case cases[] = {{"to another point: halts", false}, {"to its cover spot: keeps going", true}};
    Bake();
    // The authored asset is used because its clear-shot test is filled in, and the third tick
    // below depends on it.
    auto* focus = engine->Assets().Load<FocusMoveAction>("ai/actions/focus_move");
    ASSERT_NE(focus, nullptr);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StateController* npc = Npc({0, 0, 0}, {0, 0, 10}, nullptr, false, "Npc" + std::to_string(n++));
        const Vector3 dest{4, 0, 0};
        if (c.toCoverSpot) npc->SetCoverSpot(dest);
        ASSERT_TRUE(npc->nav->SetDestination(dest));
        // Both flags start true, so the entry hook's reset of hadClearShot is visible and the
        // later true must come from a new test.
        npc->hadClearShot = npc->haveClearShot = true;
        focus->OnEnableAction(*npc);
        EXPECT_TRUE(npc->focusSight);
        EXPECT_FALSE(npc->hadClearShot);
        // The destination is stored in the action itself on entry. That matters because turning
        // sends the agent to the target instead, and the old destination has to be restored
        // afterwards.
        EXPECT_EQ(focus->currentDest, dest);

        // Still turning: faces the target without walking.
        npc->enemyAnimation->angularSpeed = 0.7f;
        // A turning speed of 0.7 counts as still turning. The agent is given the target as
        // destination at speed 0, so it can turn that way without walking.
        focus->Act(*npc);
        EXPECT_FALSE(focus->aligned);
        EXPECT_EQ(npc->nav->Destination(), npc->personalTarget);
        EXPECT_EQ(npc->nav->speed, 0.0f);
        EXPECT_FALSE(npc->Strafing());

        // Done turning: strafes to the destination it had on entry.
        npc->enemyAnimation->angularSpeed = 0;
        focus->Act(*npc);
        EXPECT_TRUE(focus->aligned);
        EXPECT_TRUE(npc->Strafing());
        EXPECT_EQ(npc->nav->Destination(), dest);
        EXPECT_FLOAT_EQ(npc->nav->speed, stats->evadeSpeed);
        EXPECT_FALSE(npc->Aiming()) << "the aim starts on the next tick";

        // The third tick asks for a clear shot and starts the aim. Only an NPC bound for its own
        // cover spot keeps its destination; the other is sent to where it stands.
        focus->Act(*npc);
        EXPECT_TRUE(npc->Aiming());
        EXPECT_TRUE(npc->haveClearShot && npc->hadClearShot);
        EXPECT_EQ(npc->nav->Destination(), c.toCoverSpot ? dest : Position(npc));
        npc->Owner().SetActive(false);
    }
}

TEST_F(Move, EverySpeedAnActionSetsIsScaledByTheSpeedMultiplier) {
    Block({0, 0.5f, 5});
    Bake();
    struct Case {
        const char* label;
        std::function<void(StateController&)> run;
        float base;
    };
    auto* patrol = Add<PatrolAction>("patrol");
    auto* search = Add<SearchAction>("search");
    auto* find = Add<FindCoverAction>("find");
    auto* back = Add<ReturnToCoverAction>("back");
    auto* shot = Add<GoToShotSpotAction>("shot");
    auto* focus = Add<FocusMoveAction>("focus");
    auto* exitFocus = Add<ExitFocusAction>("exit");
    const Case cases[] = {
        {"patrol", [&](StateController& c) { patrol->Act(c); }, stats->patrolSpeed},
        {"search", [&](StateController& c) { search->Act(c); }, stats->chaseSpeed},
        {"find cover", [&](StateController& c) { find->OnEnableAction(c); }, stats->evadeSpeed},
        {"return to cover",
         [&](StateController& c) {
             c.SetCoverSpot({2, 0, 2});
             back->OnEnableAction(c);
         },
         stats->chaseSpeed},
        {"go to shot spot", [&](StateController& c) { shot->OnEnableAction(c); }, stats->chaseSpeed},
        {"sidestep",
         [&](StateController& c) {
             focus->OnEnableAction(c);
             // The entry hook stores the destination and one Act is enough: the NPC is not
             // turning, so this first tick already sets the strafe speed.
             focus->Act(c);
         },
         stats->evadeSpeed},
        {"stop to watch", [&](StateController& c) { exitFocus->OnEnableAction(c); }, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StateController* npc = Npc({0, 0, 0}, {0, 0, 12}, nullptr, false, "Npc" + std::to_string(n++));
        // Patrol leaves the speed alone when there is no waypoint, so one is needed here.
        npc->patrolWayPoints = {{3, 0, 0}};
        npc->SpeedMultiplierApply(2);
        // Multipliers accumulate: 2 and then 1.5 give 3, so a patrol speed of 1.5 becomes 4.5.
        npc->SpeedMultiplierApply(1.5f);
        // The odd starting value proves that the action wrote the speed. This counts most for the
        // case with base 0, where an untouched 0 would look right.
        npc->nav->speed = 123;
        c.run(*npc);
        EXPECT_FLOAT_EQ(npc->nav->speed, c.base * 3);
        npc->SetCoverSpot(kNowhere);
        npc->Owner().SetActive(false);
    }
}

TEST_F(Move, StoppingToWatchDropsTheAlertsAndTheStrafe) {
    Bake();
    auto* exitFocus = Add<ExitFocusAction>("exit");
    StateController* npc = Npc({0, 0, 0}, {3, 0, 3});
    // The position is read after two frames, so any settling on the mesh is not mistaken for
    // walking.
    Frames(2);
    const Vector3 here = Position(npc);
    npc->focusSight = true;
    npc->variables.feelAlert = npc->variables.hearAlert = true;
    npc->SetStrafing(true);
    exitFocus->OnEnableAction(*npc);
    EXPECT_FALSE(npc->focusSight);
    EXPECT_FALSE(npc->variables.feelAlert || npc->variables.hearAlert);
    EXPECT_FALSE(npc->Strafing());
    // The target is still the destination although the NPC stands still: the speed of 0 is what
    // holds it, not a missing path.
    EXPECT_EQ(npc->nav->Destination(), npc->personalTarget);
    Frames(30);
    EXPECT_LT(Vector3::Distance(Position(npc), here), 0.02f) << "speed 0: it does not walk";
}
}  // namespace

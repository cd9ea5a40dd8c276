// The NPC brain's state machine: transition rules, hook order and timing,
// the cached sight test, the cover-spot registry and the animation flags.
#include <string>
#include <vector>

#include "ai/Action.h"
#include "ai/CoverLookup.h"
#include "ai/Decision.h"
#include "ai/EnemyAnimation.h"
#include "ai/GeneralStats.h"
#include "ai/State.h"
#include "ai/StateController.h"
#include "health/HealthManager.h"
#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/HumanoidRig.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/GameFixture.h"

using namespace EnemyAI;

namespace {
// Everything the test assets do, in order.
std::vector<std::string> g_log;

// Gives a fixed answer and records each question, both in the shared log for order and in its own
// counter for the number of times it was asked.
class ScriptedDecision : public Decision {
public:
    bool answer = false;
    int decided = 0;
    bool Decide(StateController&) override {
        ++decided;
        g_log.push_back("decide:" + Id());
        return answer;
    }
    void OnEnableDecision(StateController&) override { g_log.push_back("enable:" + Id()); }
};

// Logs its two hooks under different prefixes, so a test can tell the tick that acts from the hook
// that only enables. The ids carry the "test/" that Add puts in front.
class LoggingAction : public Action {
public:
    void Act(StateController&) override { g_log.push_back("act:" + Id()); }
    void OnEnableAction(StateController&) override { g_log.push_back("enable:" + Id()); }
};

// Fixture for the state machine alone: states, actions and decisions are built in memory, and NPCs
// are bare objects with a controller instead of spawned templates.
class Brain : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        RegisterAnimTypes();
        engine->AddModule(std::make_unique<PhysicsWorld>());
        engine->AddModule(std::make_unique<AnimationSystem>());
        g_log.clear();
        remain = Add<State>("remain");
        stats = Add<GeneralStats>("stats");
        // Cover is on layer 8, and obstacles and targets on layer 0. The sight test relies on this
        // when it moves its wall between layers.
        stats->coverMask = LayerMask(1u << 8);
        stats->obstacleMask = LayerMask(1u << 0);
        stats->targetMask = LayerMask(1u << 0);
    }
    // The log is a global and outlives the fixture, so it is emptied here as well as in SetUp and
    // no test sees another's entries.
    void TearDown() override {
        g_log.clear();
        GameFixture::TearDown();
    }
    // The asset store takes ownership of the new object; the pointer handed back is only borrowed,
    // so tests never delete it.
    template <class T>
    T* Add(const std::string& id) {
        return static_cast<T*>(engine->Assets().Add("test/" + id, std::make_unique<T>()));
    }
    ScriptedDecision* Decide(const std::string& id, bool answer) {
        auto* d = Add<ScriptedDecision>(id);
        d->answer = answer;
        return d;
    }
    // An NPC whose fields are set before its creation hook runs.
    StateController* Npc(State* initial, Vector3 at = {}, bool withAnimation = false) {
        SceneObject* o = engine->CreateObject("Npc");
        // Kept inactive while the fields are filled in. Activation at the end runs the creation
        // hook, which then sees the initial state and the stats; an active object would run it too
        // early, with nothing set.
        o->SetActive(false);
        o->GetTransform().SetPosition(at);
        // The rig and the animator go on before the controller and only on request, so most tests
        // run a brain without any animator.
        if (withAnimation) {
            o->AddComponent<HumanoidRig>();
            auto* anim = o->AddComponent<AnimationController>();
            anim->setup = engine->Assets().Load<AnimatorSetup>("anim/npc");
        }
        auto* c = o->AddComponent<StateController>();
        c->currentState = initial;
        c->remainState = remain;
        c->generalStats = stats;
        o->SetActive(true);
        return c;
    }
    void Frame() { engine->Frame(1.0f / 60.0f); }
    State* remain = nullptr;
    GeneralStats* stats = nullptr;
};

TEST_F(Brain, TheFirstTransitionThatLeadsElsewhereWinsAndLaterDecisionsAreNotAsked) {
    // One row is one start state with three transitions, and it lists what each decision answers,
    // where a yes leads and what one tick should make of it.
    struct Case {
        const char* label;
        // Answers of the three transitions' decisions; each leads on yes to
        // its own state, on no to remain, except where `stayOnYes` is set.
        bool answers[3];
        bool stayOnYes[3];
        int expectState;  // -1: stays in the start state
        int expectAsked;  // decisions evaluated this tick
    };
    // In the third row the first decision says yes but leads to remain, which does not count as
    // leaving. The second is then asked, its yes moves the NPC to target 1, and the third is never
    // asked: two questions in all.
    const Case cases[] = {
        {"first yes wins", {true, true, true}, {false, false, false}, 0, 1},
        {"no then yes", {false, true, true}, {false, false, false}, 1, 2},
        {"yes that stays, then yes", {true, true, false}, {true, false, false}, 1, 2},
        {"all no", {false, false, false}, {false, false, false}, -1, 3},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The cases share one asset store, so each gets its own id prefix to keep its states and
        // decisions apart from those of the others.
        std::string p = "case" + std::to_string(n++) + "/";
        State* start = Add<State>(p + "start");
        State* targets[3];
        ScriptedDecision* decisions[3];
        for (int i = 0; i < 3; ++i) {
            targets[i] = Add<State>(p + "target" + std::to_string(i));
            decisions[i] = Decide(p + "d" + std::to_string(i), c.answers[i]);
            // The order is decision, state on yes, state on no. A no leads to remain in every
            // case.
            start->transitions.push_back({decisions[i], c.stayOnYes[i] ? remain : targets[i], remain});
        }
        StateController* npc = Npc(start);
        // A single tick, so the counters summed below are the questions asked in that tick.
        Frame();
        State* expected = c.expectState < 0 ? start : targets[c.expectState];
        EXPECT_EQ(npc->currentState.Get(), expected) << c.label;
        int asked = 0;
        for (auto* d : decisions) asked += d->decided;
        EXPECT_EQ(asked, c.expectAsked) << c.label;
        // The old NPC is destroyed and a frame run for it to go, so that the next case's frame
        // ticks only the NPC under test.
        Destroy(&npc->Owner());
        Frame();
    }
}

TEST_F(Brain, ANewStateRunsItsEnableHooksAtOnceAndActsFromTheNextTick) {
    State* start = Add<State>("start");
    State* next = Add<State>("next");
    next->actions.push_back(Add<LoggingAction>("nextAction"));
    start->actions.push_back(Add<LoggingAction>("startAction"));
    // The decision says yes at once, so the very first tick already leaves the start state.
    start->transitions.push_back({Decide("go", true), next, remain});
    Npc(start);
    Frame();
    // The order within one tick: the old state acts, its decision is asked, then the new state's
    // enable hook runs. The new action does not act yet. The log was not cleared after creation,
    // so this also shows that creating the NPC runs none of these hooks.
    EXPECT_EQ(g_log, (std::vector<std::string>{"act:test/startAction", "decide:test/go", "enable:test/nextAction"}));
    g_log.clear();
    Frame();
    // The new state has no transitions, so acting is all that is left, and its enable hook is not
    // repeated on this tick.
    EXPECT_EQ(g_log, (std::vector<std::string>{"act:test/nextAction"}));
}

TEST_F(Brain, EnableHooksRunActionsFirstToLastThenDecisionsLastToFirst) {
    State* s = Add<State>("s");
    s->actions = {Add<LoggingAction>("a1"), Add<LoggingAction>("a2")};
    s->transitions = {{Decide("d1", false), remain, remain}, {Decide("d2", false), remain, remain}};
    StateController* npc = Npc(s);
    g_log.clear();
    // Called directly and without advancing time, so neither a tick nor the once-a-second routine
    // can add entries.
    s->OnEnableActions(*npc);
    EXPECT_EQ(g_log, (std::vector<std::string>{"enable:test/a1", "enable:test/a2", "enable:test/d2", "enable:test/d1"}));
}

TEST_F(Brain, TheInitialStatesHooksFirstRunAfterOneSecondThenEverySecond) {
    State* s = Add<State>("s");
    s->transitions = {{Decide("d", false), remain, remain}};
    Npc(s);
    // Counts the enable entries only, because the decision is also asked on each tick and fills
    // the log with "decide:" lines.
    auto enables = [] {
        int n = 0;
        for (auto& l : g_log) n += l == "enable:test/d";
        return n;
    };
    // The checks fall at about 0.95, 1.05 and 2.05 s, close around the first run at one second and
    // just after the second.
    engine->Advance(0.95f);
    EXPECT_EQ(enables(), 0);
    engine->Advance(0.1f);
    EXPECT_EQ(enables(), 1);
    engine->Advance(1.0f);
    EXPECT_EQ(enables(), 2);
}

TEST_F(Brain, TheOnceASecondRoutineOutlivesTheFreezeButNotTheObject) {
    State* s = Add<State>("s");
    s->actions = {Add<LoggingAction>("a")};
    StateController* npc = Npc(s);
    npc->SetEnabled(false);  // what the freeze tool does
    g_log.clear();
    // Long enough for the runs at 1 s and 2 s. The full log is compared, so a single "act:" entry
    // from a tick would fail the test.
    engine->Advance(2.05f);
    // No ticks while frozen, but the enable hooks still come once a second.
    EXPECT_EQ(g_log, (std::vector<std::string>{"enable:test/a", "enable:test/a"}));
    // Disabling the component left the routine running; deactivating its object must end it, so
    // two more seconds add nothing.
    npc->Owner().SetActive(false);
    g_log.clear();
    engine->Advance(2.0f);
    EXPECT_TRUE(g_log.empty()) << (g_log.empty() ? "" : g_log[0]) << " x" << g_log.size();
}

TEST_F(Brain, AMissingTargetStateReadsAsStay) {
    State* s = Add<State>("s");
    // The decision says yes, so the null on the yes side is really followed; it must leave the NPC
    // in its state and not without one.
    s->transitions = {{Decide("d", true), nullptr, nullptr}};
    StateController* npc = Npc(s);
    Frame();
    EXPECT_EQ(npc->currentState.Get(), s);
}

TEST_F(Brain, BlockedSightCastsOneRayPerTickAndCachesTheAnswer) {
    State* s = Add<State>("s");
    StateController* npc = Npc(s, {0, 0, 0});
    SceneObject* wall = engine->CreateObject("Wall");
    wall->SetLayer(8);
    wall->GetTransform().SetPosition({0, 1.5f, 5});
    wall->GetTransform().SetLocalScale({4, 4, 0.5f});
    wall->AddComponent<BoxCollider>();
    SceneObject* behind = engine->CreateObject("Behind");
    behind->GetTransform().SetPosition({0, 1.5f, 10});
    // Off to the side at z 0, while the wall stands around z 5, so the line from the NPC to this
    // point does not meet it.
    SceneObject* clear = engine->CreateObject("Clear");
    clear->GetTransform().SetPosition({10, 1.5f, 0});
    npc->aimTarget = behind;
    Frame();
    EXPECT_TRUE(npc->BlockedSight());
    // The target changes without a frame in between. A fresh ray would find the way clear, so a
    // yes here can only be the stored answer.
    npc->aimTarget = clear;
    EXPECT_TRUE(npc->BlockedSight()) << "the second ask in one tick reuses the first answer";
    Frame();
    EXPECT_FALSE(npc->BlockedSight()) << "a new tick casts again";
    wall->SetLayer(3);  // neither cover nor obstacle
    npc->aimTarget = behind;
    // Without this frame the stored no from the clear target would satisfy the check, and the new
    // layer would not be tested at all.
    Frame();
    EXPECT_FALSE(npc->BlockedSight());
}

TEST_F(Brain, SpeedDosesCompoundAndReachTheAnimation) {
    State* s = Add<State>("s");
    StateController* npc = Npc(s, {}, true);
    Frame();
    auto* anim = npc->GetComponent<AnimationController>();
    ASSERT_NE(anim, nullptr);
    EXPECT_FLOAT_EQ(anim->GetFloat("speedMultiplier"), 1.0f);
    // Each dose multiplies the current value: 1 x 2 x 2 = 4, and two halves bring it back to 1. A
    // dose is therefore undone by applying its reciprocal.
    npc->SpeedMultiplierApply(2);
    npc->SpeedMultiplierApply(2);
    EXPECT_FLOAT_EQ(npc->SpeedMultiplier, 4.0f);
    EXPECT_FLOAT_EQ(anim->GetFloat("speedMultiplier"), 4.0f);
    npc->SpeedMultiplierApply(0.5f);
    npc->SpeedMultiplierApply(0.5f);
    EXPECT_FLOAT_EQ(npc->SpeedMultiplier, 1.0f);
}

TEST_F(Brain, AimingWritesTheAnimationOnlyOnAChangeStrafingEveryTime) {
    State* s = Add<State>("s");
    StateController* npc = Npc(s, {}, true);
    auto* anim = npc->GetComponent<AnimationController>();
    ASSERT_NE(anim, nullptr);
    npc->SetAiming(true);
    EXPECT_TRUE(anim->GetBool("Aim"));
    // Changing the flag behind the brain's back makes a write visible: it stays false if SetAiming
    // skips the animator, and the same trick with Strafe turns true again because SetStrafing
    // writes each time.
    anim->SetBool("Aim", false);  // someone else wrote it
    npc->SetAiming(true);         // unchanged for the brain: not written again
    EXPECT_FALSE(anim->GetBool("Aim"));
    npc->SetStrafing(true);
    anim->SetBool("Strafe", false);
    npc->SetStrafing(true);
    EXPECT_TRUE(anim->GetBool("Strafe"));
    EXPECT_TRUE(npc->Strafing());
}

TEST_F(Brain, TheCoverRegistryHoldsOneEntryPerLiveControllerAndSkipsTheAsker) {
    State* s = Add<State>("s");
    // The registry is static and shared by all controllers, so the test compares with the size it
    // found rather than with a fixed number.
    const size_t before = StateController::CoverSpots().size();
    StateController* a = Npc(s);
    StateController* b = Npc(s);
    ASSERT_EQ(StateController::CoverSpots().size(), before + 2);
    // Infinity marks an entry whose owner has not claimed a spot yet.
    EXPECT_EQ(a->CoverSpot(), Vector3::positiveInfinity());
    a->SetCoverSpot({1, 0, 1});
    EXPECT_FALSE(a->IsNearOtherSpot({1, 0, 1}, 0.5f)) << "its own spot is skipped";
    // The spot is at z 1, so z 1.5 is exactly the margin of 0.5 away and counts as near, while
    // 1.51 is just outside.
    EXPECT_TRUE(b->IsNearOtherSpot({1, 0, 1.5f}, 0.5f)) << "distance equal to the margin is near";
    EXPECT_FALSE(b->IsNearOtherSpot({1, 0, 1.51f}, 0.5f));
    // The asker's own entry is skipped and the other NPC has claimed nothing, so even a huge
    // margin must find no spot.
    EXPECT_FALSE(a->IsNearOtherSpot({5, 0, 5}, 1e30f)) << "an unclaimed (infinite) entry is never near";
    Destroy(&a->Owner());
    Destroy(&b->Owner());
    // The entries are expected to be gone once a frame has carried out the destruction; a leftover
    // would describe a controller that no longer exists.
    Frame();
    EXPECT_EQ(StateController::CoverSpots().size(), before);
}

TEST_F(Brain, AnAlertCountsOnlyWhileTheEnemyLives) {
    State* s = Add<State>("s");
    StateController* npc = Npc(s);
    SceneObject* enemy = engine->CreateObject("Enemy");
    auto* health = enemy->AddComponent<HealthManager>();
    // The first of three cases: with no enemy set, the callback has to return without looking for
    // its health.
    npc->AlertCallback({3, 0, 3});
    EXPECT_FALSE(npc->variables.hearAlert) << "no enemy yet";
    npc->aimTarget = enemy;
    health->dead = true;
    npc->AlertCallback({3, 0, 3});
    EXPECT_FALSE(npc->variables.hearAlert);
    // A refused alert leaves the target alone as well, so the NPC does not turn to a sound it
    // ignored.
    EXPECT_EQ(npc->personalTarget, Vector3::zero());
    health->dead = false;
    npc->AlertCallback({3, 0, 3});
    EXPECT_TRUE(npc->variables.hearAlert);
    EXPECT_EQ(npc->personalTarget, Vector3(3, 0, 3));
}

TEST_F(Brain, TheFirstNpcMakesTheGameControllerAndItsCoverIndexLaterOnesShareIt) {
    // A precondition: this fixture makes no game controller of its own, so the one found later
    // must come from the NPCs.
    ASSERT_EQ(engine->FindWithTag("GameController"), nullptr);
    State* s = Add<State>("s");
    StateController* a = Npc(s);
    StateController* b = Npc(s);
    SceneObject* gc = engine->FindWithTag("GameController");
    ASSERT_NE(gc, nullptr);
    EXPECT_EQ(gc->name, "GameController");
    // Two NPCs have been created by now, so one index means that the second found the first one's
    // instead of adding another.
    EXPECT_EQ(gc->GetComponents<CoverLookup>().size(), 1u);
    EXPECT_EQ(a->coverLookup.Get(), b->coverLookup.Get());
    EXPECT_NE(a->enemyAnimation.Get(), nullptr) << "an animation component is added when the template has none";
}

TEST_F(Brain, ReloadEndsWithAFullMagazine) {
    State* s = Add<State>("s");
    // Built by hand because the Npc helper activates its object before a test could set the
    // ammunition and the radius.
    SceneObject* o = engine->CreateObject("Npc");
    o->SetActive(false);
    auto* c = o->AddComponent<StateController>();
    c->currentState = s;
    c->remainState = remain;
    // Set before activation on purpose: the magazine size is taken from the bullets the NPC starts
    // with, so this 30 becomes its capacity.
    c->bullets = 30;
    c->maximumBurst = 5;
    c->perceptionRadius = 8;
    o->SetActive(true);
    EXPECT_EQ(c->MagazineSize(), 30);
    // Also derived at activation: the round starts with the maximum burst of 5, and the near
    // radius is half the perception radius, 8 / 2 = 4.
    EXPECT_FLOAT_EQ(c->variables.shotsInRound, 5.0f);
    EXPECT_FLOAT_EQ(c->nearRadius, 4.0f);
    c->bullets = 2;
    c->reloading = true;
    // Fills up to the remembered size instead of adding to what is left: from 2 bullets the result
    // is 30, not 32.
    c->EndReloadWeapon();
    EXPECT_FALSE(c->reloading);
    EXPECT_EQ(c->bullets, 30);
}
}  // namespace

/*
 * Tests work that is spread over time: coroutines started on a component, calls delayed by name,
 * and messages sent through the hierarchy. A routine runs at once up to its first co_await, and
 * the engine resumes it as frames advance; the runner notes the frame number at each step so tests
 * can tell when that happened. Delayed calls and messages both end up in a probe's ReceiveMessage
 * and are checked through the shared call list. Unless a test passes its own frame length, frames
 * last 1/60 of a second.
 */
#include <gtest/gtest.h>

#include "Probe.h"
#include "support/EngineFixture.h"

namespace {
using Strings = std::vector<std::string>;

// A component whose routines record the game time and frame at each step.
class Runner : public Component {
public:
    // Each entry pairs a step name with the frame count at that moment.
    std::vector<std::pair<std::string, int64_t>> steps;
    RoutineHandle handle;

    void Mark(const std::string& what) { steps.emplace_back(what, Time::FrameCount()); }

    Routine WaitGame(float s) {
        Mark("start");
        co_await Seconds(s);
        Mark("after");
    }
    Routine WaitReal(float s) {
        co_await RealSeconds(s);
        Mark("real");
    }
    Routine Frames() {
        co_await NextFrame();
        Mark("next");
        co_await EndOfFrame();
        Mark("end");
    }
    Routine Forever() {
        for (;;) {
            co_await NextFrame();
            Mark("tick");
        }
    }
    Routine ClearsItsHandle() {
        co_await Seconds(0.1f);
        // Runs inside the very routine the handle refers to, so emptying a handle must not disturb
        // the running routine.
        handle = {};
    }
    Routine Physics() {
        co_await NextPhysicsStep();
        // Records whether the resumption happened within a physics tick, and not merely in the
        // same frame.
        Mark(Time::InPhysicsTick() ? "physics" : "outside");
    }
    void LateTick() override {
        if (markLate) Mark("late");
    }
    bool markLate = false;
};

class Routines : public EngineFixture {
protected:
    Runner* MakeRunner() { return engine->CreateObject("runner")->AddComponent<Runner>(); }
    // Gives the frame of the first step with that name, or -1 if it has not happened. Frame 0 is a
    // real result, for steps taken before any frame has run.
    int64_t FrameOf(Runner* r, const std::string& what) {
        for (auto& [w, f] : r->steps)
            if (w == what) return f;
        return -1;
    }
};

TEST_F(Routines, GameSecondsResumeWhenGameTimeHasPassed) {
    Runner* r = MakeRunner();
    r->StartRoutine(r->WaitGame(0.5f));
    EXPECT_EQ(FrameOf(r, "start"), 0);  // runs at once up to its first wait
    // 29 frames make about 0.483 seconds, still short of 0.5.
    engine->RunFrames(29);
    EXPECT_EQ(FrameOf(r, "after"), -1);
    engine->RunFrames(1);  // game time reaches 0.5 in frame 30
    EXPECT_EQ(FrameOf(r, "after"), 30);
}

TEST_F(Routines, TimeScaleZeroHoldsGameWaitsButNotRealOnes) {
    Runner* r = MakeRunner();
    r->StartRoutine(r->WaitGame(0.2f));
    r->StartRoutine(r->WaitReal(0.2f));
    engine->SetTimeScale(0.0f);
    // One real second passes, well over 0.2, but no game time, so only the real wait ends.
    engine->Advance(1.0f);
    EXPECT_EQ(FrameOf(r, "after"), -1);
    EXPECT_NE(FrameOf(r, "real"), -1);
    engine->SetTimeScale(1.0f);
    engine->Advance(0.25f);
    EXPECT_NE(FrameOf(r, "after"), -1);
}

TEST_F(Routines, HalfTimeScaleDoublesAGameWait) {
    Runner* r = MakeRunner();
    engine->SetTimeScale(0.5f);
    r->StartRoutine(r->WaitGame(0.5f));
    // At half speed 0.95 seconds give 0.475 of game time, short of 0.5; the further 0.1 brings it
    // to 0.525.
    engine->Advance(0.95f);
    EXPECT_EQ(FrameOf(r, "after"), -1);
    engine->Advance(0.1f);
    EXPECT_NE(FrameOf(r, "after"), -1);
}

TEST_F(Routines, NextFrameAndEndOfFrame) {
    Runner* r = MakeRunner();
    r->markLate = true;
    engine->RunFrames(1);
    // Drops the "late" mark of the first frame, which would otherwise shift the indices below.
    r->steps.clear();
    r->StartRoutine(r->Frames());
    engine->RunFrames(1);
    // Resumed in the frame after it started, then at that frame's end, after the late tick.
    ASSERT_EQ(r->steps.size(), 3u);
    EXPECT_EQ(r->steps[0].first, "next");
    EXPECT_EQ(r->steps[1].first, "late");
    EXPECT_EQ(r->steps[2].first, "end");
    EXPECT_EQ(r->steps[0].second, r->steps[2].second);
}

TEST_F(Routines, NextPhysicsStepResumesInsideTheStep) {
    Runner* r = MakeRunner();
    r->StartRoutine(r->Physics());
    engine->Frame(0.01f);
    EXPECT_TRUE(r->steps.empty());  // no step yet
    // The two frames of 0.01 add up to one physics step of 0.02.
    engine->Frame(0.01f);
    ASSERT_EQ(r->steps.size(), 1u);
    EXPECT_EQ(r->steps[0].first, "physics");
}

TEST_F(Routines, EndWithDeactivationAndDestructionButNotWithDisabling) {
    Runner* r = MakeRunner();
    r->StartRoutine(r->Forever());
    engine->RunFrames(2);
    // Later counts are relative to this one; the routine adds one mark per frame while it runs.
    size_t n = r->steps.size();
    r->SetEnabled(false);
    engine->RunFrames(2);
    EXPECT_EQ(r->steps.size(), n + 2);  // disabled: still running
    r->SetEnabled(true);
    r->Owner().SetActive(false);
    engine->RunFrames(2);
    EXPECT_EQ(r->steps.size(), n + 2);  // deactivated: ended
    r->Owner().SetActive(true);
    engine->RunFrames(2);
    EXPECT_EQ(r->steps.size(), n + 2);  // and not resumed by reactivation

    Runner* r2 = MakeRunner();
    RoutineHandle h = r2->StartRoutine(r2->Forever());
    EXPECT_TRUE(engine->IsRoutineRunning(h));
    // The component goes away with its object, so the question below is put to the engine by
    // handle.
    DestroyNow(&r2->Owner());
    engine->RunFrames(2);
    EXPECT_FALSE(engine->IsRoutineRunning(h));
}

TEST_F(Routines, HandlesCanBeStoppedAndClearedByTheRoutine) {
    Runner* r = MakeRunner();
    RoutineHandle h = r->StartRoutine(r->Forever());
    engine->RunFrames(1);
    r->StopRoutine(h);
    // Taken after the stop, so three more frames must add nothing.
    size_t n = r->steps.size();
    engine->RunFrames(3);
    EXPECT_EQ(r->steps.size(), n);

    r->handle = r->StartRoutine(r->ClearsItsHandle());
    EXPECT_TRUE(r->handle);
    // The wait is 0.1 seconds, so 0.2 is enough for the routine to resume and empty the member.
    engine->Advance(0.2f);
    EXPECT_FALSE(r->handle);
}

TEST_F(Routines, StartingOnAnInactiveObjectWarnsAndReturnsAnEmptyHandle) {
    Runner* r = MakeRunner();
    r->Owner().SetActive(false);
    // The routine is refused, so Forever does not begin and the caller can test the handle to find
    // out.
    RoutineHandle h = r->StartRoutine(r->Forever());
    EXPECT_FALSE(h);
    EXPECT_TRUE(log.Contains("inactive", LogLevel::Warning));
}

class Invokes : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterProbeTypes();
        Calls().clear();
        // Added after the list was cleared, so OnCreate and OnEnable of this probe are in it.
        // Tests here count by prefix and are not affected.
        probe = engine->CreateObject("p")->AddComponent<Probe>();
    }
    int Count(const std::string& prefix) {
        int n = 0;
        // Searching backwards from position 0 can match only at the start, so this is a
        // starts-with test. It is needed because "Explode" entries end in a varying time.
        for (auto& c : Calls()) n += c.rfind(prefix, 0) == 0;
        return n;
    }
    Probe* probe = nullptr;
};

TEST_F(Invokes, DelayedCallRunsOnceAfterItsDelayInGameTime) {
    probe->Invoke("Explode", 0.1f);
    EXPECT_TRUE(probe->IsInvoking("Explode"));
    // Five frames make about 0.083 seconds; the sixth reaches 0.1.
    engine->RunFrames(5);
    EXPECT_EQ(Count("probe.Explode"), 0);
    engine->RunFrames(1);  // t = 0.1
    EXPECT_EQ(Count("probe.Explode"), 1);
    EXPECT_FALSE(probe->IsInvoking("Explode"));
    // Half a second more shows that a plain Invoke does not repeat.
    engine->RunFrames(30);
    EXPECT_EQ(Count("probe.Explode"), 1);
}

TEST_F(Invokes, CancelRepeatAndEndingWithTheComponent) {
    probe->Invoke("Explode", 0.1f);
    probe->CancelInvoke("Explode");
    engine->Advance(0.5f);
    EXPECT_EQ(Count("probe.Explode"), 0);

    probe->InvokeRepeating("Explode", 0.0f, 0.25f);
    // The fifth call would be due at 1.0, beyond the 0.9 advanced here.
    engine->Advance(0.9f);
    EXPECT_EQ(Count("probe.Explode"), 4);  // at the first frame, 0.25, 0.5 and 0.75
    // Without a name, every pending call of the component is cancelled.
    probe->CancelInvoke();
    EXPECT_FALSE(probe->IsInvoking());

    probe->Invoke("Explode", 0.2f);
    // The call is still pending when its component is destroyed, so the count must stay at 4.
    DestroyNow(probe);
    engine->Advance(0.5f);
    EXPECT_EQ(Count("probe.Explode"), 4);
}

TEST_F(Invokes, UnknownNameWarnsOnce) {
    probe->Invoke("Nope", 0.0f);
    probe->Invoke("Nope", 0.0f);
    engine->RunFrames(2);
    int warnings = 0;
    // Counts lines that contain the name, at whatever level. Two failed calls must leave a single
    // line.
    for (auto& l : log.Lines()) warnings += l.text.find("Nope") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

// The inherited probe sits on an object of its own, outside the hierarchies built below, so their
// messages do not reach it.
class Messages : public Invokes {};

TEST_F(Messages, UpwardsReachesEveryReceiverOnTheObjectAndItsAncestors) {
    SceneObject* root = engine->CreateObject("root");
    SceneObject* mid = engine->CreateObject("mid", root);
    SceneObject* leaf = engine->CreateObject("leaf", mid);
    root->AddComponent<Probe>()->label = "root";
    mid->AddComponent<Probe>()->label = "mid1";
    mid->AddComponent<Probe>()->label = "mid2";
    leaf->AddComponent<Probe>()->label = "leaf";
    // Removes the creation hooks, which were logged before the labels were set.
    Calls().clear();
    leaf->SendMessageUpwards("Hit", 7);
    // The object itself comes first, then each ancestor, with components in the order they were
    // added. A probe returns true for "Hit", yet the ones after it still receive the message.
    EXPECT_EQ(Calls(), (Strings{"leaf.Hit(7)", "mid1.Hit(7)", "mid2.Hit(7)", "root.Hit(7)"}));
    Calls().clear();
    mid->SendMessage("Hit", 3);  // only that object
    EXPECT_EQ(Calls(), (Strings{"mid1.Hit(3)", "mid2.Hit(3)"}));
    Calls().clear();
    leaf->SendMessageUpwards("NobodyListens", 1);  // no error
    // Goes from the root down, and the missing argument shows as -1. The unheard message before it
    // logged nothing, so the list needs no clearing in between.
    root->BroadcastMessage("Hit");
    EXPECT_EQ(Calls(), (Strings{"root.Hit(-1)", "mid1.Hit(-1)", "mid2.Hit(-1)", "leaf.Hit(-1)"}));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(Messages, InactiveObjectsReceiveNone) {
    SceneObject* a = engine->CreateObject("a");
    a->AddComponent<Probe>()->label = "a";
    a->SetActive(false);
    // Deactivation itself logs OnDisable, so the list is cleared after it and not before.
    Calls().clear();
    a->SendMessage("Hit", 1);
    EXPECT_TRUE(Calls().empty());
}

}  // namespace

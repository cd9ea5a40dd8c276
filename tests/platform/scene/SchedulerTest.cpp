// Routines and delayed calls looked up by owner: one owner's calls never
// reach another's, resume order is start order, and routines that stop,
// start or destroy others mid-pass leave the pass consistent.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/EngineFixture.h"

namespace {

// One list shared by the whole process, built on first use. Its entries outlast a test, so whoever
// compares it exactly has to clear it first.
std::vector<std::string>& Trace() {
    static std::vector<std::string> t;
    return t;
}

// A component that leaves a mark in the trace whenever one of its routines resumes or a delayed
// call reaches it, so the tests can compare the order of events as a list of strings.
class Looper : public Component {
public:
    std::string tag;
    std::function<void(Looper&)> onStep;  // runs at each step, before the trace
    // Waits before its first mark, so starting it traces nothing; after that each frame adds one
    // tag. It never returns by itself and ends only by being stopped or destroyed.
    Routine Loop() {
        for (;;) {
            co_await NextFrame();
            if (onStep) onStep(*this);
            Trace().push_back(tag);
        }
    }
    Routine Waiting(float s) { co_await Seconds(s); }
    // Leaves its mark once the routine behind the handle is over, whether that routine returned or
    // was stopped.
    Routine WaitOn(RoutineHandle h) {
        co_await WaitFor(h);
        Trace().push_back(tag + " saw it end");
    }
    // Delayed calls arrive here by name. The two known names are traced as "tag.Name" and reported
    // as handled; other names go on to the base class.
    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override {
        if (name == "Ping" || name == "Pong") {
            Trace().push_back(tag + "." + std::string(name));
            return true;
        }
        return Component::ReceiveMessage(name, arg);
    }
};

class Scheduler : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Trace().clear();
    }
    // The tag doubles as the object's name, so a trace entry identifies its object.
    Looper* Make(const std::string& tag) {
        auto* l = engine->CreateObject(tag)->AddComponent<Looper>();
        l->tag = tag;
        return l;
    }
};

// The 100 second delays keep every routine and call pending through the few frames run here, so an
// entry that is missing was cancelled and did not simply run out.
TEST_F(Scheduler, OneOwnersLookupsNeverReachAnother) {
    std::vector<Looper*> owners;
    std::vector<RoutineHandle> handles;
    for (int i = 0; i < 50; ++i) {
        owners.push_back(Make("o" + std::to_string(i)));
        handles.push_back(owners.back()->StartRoutine(owners.back()->Waiting(100.0f)));
        owners.back()->Invoke("Ping", 100.0f);
        owners.back()->Invoke("Pong", 100.0f);
    }
    owners[7]->StopAllRoutines();
    owners[8]->CancelInvoke("Ping");
    owners[9]->CancelInvoke();
    Frame();
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE(i);
        // Owner 7 loses its routine but keeps both calls, owner 8 loses just Ping, and owner 9
        // loses both calls but keeps its routine.
        EXPECT_EQ(engine->IsRoutineRunning(handles[i]), i != 7);
        EXPECT_EQ(owners[i]->IsInvoking("Ping"), i != 8 && i != 9);
        EXPECT_EQ(owners[i]->IsInvoking("Pong"), i != 9);
        EXPECT_EQ(owners[i]->IsInvoking(), i != 9);
    }
    // A component made after another was destroyed inherits none of its entries.
    DestroyNow(&owners[3]->Owner());
    Frame();
    Looper* fresh = Make("fresh");
    EXPECT_FALSE(fresh->IsInvoking());
    // Stopping on an owner without routines must not touch the others: the routine of owner 4 is
    // still running afterwards.
    fresh->StopAllRoutines();
    EXPECT_TRUE(engine->IsRoutineRunning(handles[4]));
}

TEST_F(Scheduler, RoutinesResumeInStartOrderAndARestartGoesLast) {
    Looper* a = Make("a");
    Looper* b = Make("b");
    Looper* c = Make("c");
    for (Looper* l : {a, b, c}) l->StartRoutine(l->Loop());
    Frame();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"a", "b", "c"}));
    // b replaces its own routine from inside it: the new one starts now (its
    // first step is a wait) and resumes from the next frame on, after c.
    b->onStep = [](Looper& self) {
        // Cleared first so the replacement happens once; the new routine belongs to the same
        // component and would otherwise run the hook again.
        self.onStep = nullptr;
        // This stops the routine that is executing right now. Its current step still runs on to
        // the next wait, which is why "b" appears in this frame's trace.
        self.StopAllRoutines();
        self.StartRoutine(self.Loop());
    };
    Trace().clear();
    Frame();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"a", "b", "c"}));
    Trace().clear();
    Frame();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"a", "c", "b"}));
}

TEST_F(Scheduler, ARoutineThatStopsOrDestroysALaterOneKeepsItFromResuming) {
    Looper* a = Make("a");
    Looper* b = Make("b");
    Looper* c = Make("c");
    for (Looper* l : {a, b, c}) l->StartRoutine(l->Loop());
    a->onStep = [b, c](Looper& self) {
        self.onStep = nullptr;
        // The routine of a started first, so those of b and c are still due in this same pass when
        // they are stopped and destroyed.
        b->StopAllRoutines();
        DestroyNow(&c->Owner());
    };
    Frame();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"a"}));
    Trace().clear();
    Frame();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"a"}));
}

TEST_F(Scheduler, WaitingForARoutineEndsWhenItsOwnerStopsIt) {
    Looper* a = Make("a");
    Looper* b = Make("b");
    RoutineHandle loop = a->StartRoutine(a->Loop());
    b->StartRoutine(b->WaitOn(loop));
    Frame();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"a"}));
    // The handle reads as not running at once, but the waiter resumes only in the next frame.
    a->StopAllRoutines();
    EXPECT_FALSE(engine->IsRoutineRunning(loop));
    Trace().clear();
    Frame();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"b saw it end"}));
}

TEST_F(Scheduler, DeactivationEndsTheRoutinesOfADisabledComponentToo) {
    Looper* a = Make("a");
    // The child hangs below a, so deactivating a's object reaches b without a call on b itself.
    SceneObject* child = engine->CreateObject("child", &a->Owner());
    auto* b = child->AddComponent<Looper>();
    b->tag = "b";
    RoutineHandle ha = a->StartRoutine(a->Loop());
    RoutineHandle hb = b->StartRoutine(b->Loop());
    a->SetEnabled(false);
    b->SetEnabled(false);
    Frame();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"a", "b"})) << "disabling alone keeps them";
    a->Owner().SetActive(false);
    EXPECT_FALSE(engine->IsRoutineRunning(ha));
    EXPECT_FALSE(engine->IsRoutineRunning(hb)) << "a child made inactive with its parent";
    // Activating again does not bring the ended routines back; they would have to be started anew.
    a->Owner().SetActive(true);
    Trace().clear();
    Frame();
    EXPECT_TRUE(Trace().empty());
}

TEST_F(Scheduler, DelayedCallsRunInTheOrderTheyWereMade) {
    Looper* a = Make("a");
    Looper* b = Make("b");
    b->Invoke("Ping", 0.0f);
    a->Invoke("Pong", 0.0f);
    a->Invoke("Ping", 0.0f);
    // Cancelling and asking again moves Pong behind Ping: the order follows the latest request,
    // not the place of the cancelled one. A zero delay still waits for the frame, or the first
    // Pong would be in the trace.
    a->CancelInvoke("Pong");
    a->Invoke("Pong", 0.0f);
    Frame();
    EXPECT_EQ(Trace(), (std::vector<std::string>{"b.Ping", "a.Ping", "a.Pong"}));
    EXPECT_FALSE(a->IsInvoking());
}

}  // namespace

// Programming errors on the engine's public calls: each fails a check and
// returns the safe value its header names, in every build.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/log/Check.h"
#include "platform/scene/ProcessState.h"
#include "platform/scene/Types.h"
#include "support/EngineFixture.h"

namespace {

class Quiet : public Component {};
class OtherQuiet : public Component {};

// Only the engine calls lifecycle and tick hooks; calling one by hand must
// not compile.
template <class C>
concept HookCallable = requires(C& c) { c.OnDestroy(); } || requires(C& c) { c.OnStart(); } ||
                       requires(C& c) { c.OnEnable(); } || requires(C& c) { c.Tick(); } ||
                       requires(C& c) { c.LateTick(); } || requires(C& c) { c.PhysicsTick(); } ||
                       requires(C& c) { c.OnCreate(); } || requires(C& c) { c.OnDisable(); };
// The concept holds if even one hook can be called from outside, so its negation shows that none
// of them can. An inaccessible call makes a requires-expression false instead of breaking the
// build.
static_assert(!HookCallable<Component>, "lifecycle hooks are for the engine only");
static_assert(!HookCallable<Quiet>, "a subclass that does not override them keeps them protected");

using EngineContract = EngineFixture;

TEST_F(EngineContract, AdvanceRefusesFrameTimesThatCannotFinish) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        // The first four rows have a frame time that is zero, negative or not finite; the last two
        // have a good frame time but a total that is not finite.
        float seconds, dt;
    } rows[] = {{1.0f, 0.0f}, {1.0f, -0.01f}, {1.0f, nan}, {1.0f, inf}, {inf, 0.02f}, {nan, 0.02f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.seconds) + " s in frames of " + std::to_string(r.dt));
        CheckCapture checks;
        int64_t before = engine->FrameCount();
        engine->Advance(r.seconds, r.dt);
        EXPECT_EQ(engine->FrameCount(), before);
        EXPECT_EQ(checks.Count(), 1);
    }
}

TEST_F(EngineContract, AdvanceStopsWhenTheFrameTimeCannotMoveTheClock) {
    Frame();  // from here on 1e-30 s is below the clock's resolution
    CheckCapture checks;
    int64_t before = engine->FrameCount();
    // Adding 1e-30 to the clock leaves it where it was, so a loop waiting for one second to pass
    // would never end; one frame runs before that is noticed.
    engine->Advance(1.0f, 1.0e-30f);
    EXPECT_EQ(engine->FrameCount(), before + 1);
    EXPECT_TRUE(checks.Contains("too small"));
}

TEST_F(EngineContract, AdvanceRunsWholeFramesUntilTheTimeHasPassed) {
    struct Row {
        float seconds, dt;
        // 0.3 s in frames of 0.2 s takes two, since a frame is not cut short; 0.1 s in sixtieths
        // takes six, so rounding must not add a seventh. Zero or negative time runs none.
        int64_t frames;
    } rows[] = {{1.0f, 0.25f, 4}, {0.1f, 1.0f / 60.0f, 6}, {0.0f, 0.02f, 0}, {-3.0f, 0.02f, 0}, {0.3f, 0.2f, 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.seconds) + " s in frames of " + std::to_string(r.dt));
        int64_t before = engine->FrameCount();
        engine->Advance(r.seconds, r.dt);
        EXPECT_EQ(engine->FrameCount() - before, r.frames);
    }
}

TEST(EngineWithoutFixture, GetWithNoEngineFailsACheckAndHandsOutAStandIn) {
    Log::SetEcho(false);
    // The case needs a process with no engine, hence no fixture.
    ASSERT_EQ(Engine::TryGet(), nullptr);
    CheckCapture checks;
    Engine& standIn = Engine::Get();
    EXPECT_TRUE(checks.Contains("no engine is running"));
    EXPECT_EQ(Engine::TryGet(), nullptr);
    // The stand-in answers calls without crashing and never becomes current.
    EXPECT_EQ(standIn.ActiveScene().RootCount(), 0);
    EXPECT_EQ(&Engine::Get(), &standIn);
    ResetProcessState();
    Engine real;
    EXPECT_EQ(&Engine::Get(), &real);
    EXPECT_EQ(checks.Count(), 2);  // the two Get() calls before the real engine
}

TEST_F(EngineContract, ASecondEngineStaysDetachedAndTheFirstStaysCurrent) {
    CheckCapture checks;
    {
        Engine second;
        EXPECT_TRUE(checks.Contains("another runs"));
        EXPECT_EQ(&Engine::Get(), engine.get());
        // The object lands in the second engine's own scene, so the first one still has no roots.
        second.CreateObject("elsewhere");
        EXPECT_EQ(engine->ActiveScene().RootCount(), 0);
    }
    // Ending the second engine must not clear the current one.
    EXPECT_EQ(Engine::TryGet(), engine.get());
}

TEST_F(EngineContract, TouchingMissingObjectsFailsChecksAndReturnsSafeValues) {
    SceneObject* obj = engine->CreateObject("a");
    obj->AddComponent<Quiet>();
    {
        CheckCapture checks;
        // obj has one component, so 0 is its one valid index and the neighbours on both sides each
        // fail a check.
        EXPECT_EQ(obj->ComponentAt(-1), nullptr);
        EXPECT_EQ(obj->ComponentAt(1), nullptr);
        EXPECT_NE(obj->ComponentAt(0), nullptr);
        EXPECT_EQ(checks.Count(), 2);
    }
    {
        CheckCapture checks;
        Quiet loose;
        SceneObject& owner = loose.Owner();
        // Read before further calls on the loose component, which may fail checks of their own.
        EXPECT_EQ(checks.Count(), 1);
        EXPECT_EQ(owner.OwningScene(), nullptr);
        EXPECT_FALSE(owner.ActiveInHierarchy());
        EXPECT_EQ(loose.GetComponent<Quiet>(), nullptr);  // reaches the placeholder, not memory
    }
    {
        CheckCapture checks;
        Ref<SceneObject> empty;
        Ref<SceneObject> dead(engine->CreateObject("b"));
        DestroyNow(dead.Get());
        // The operator is called by name to look at the returned pointer; writing empty->name
        // would go on to use the null.
        EXPECT_EQ(empty.operator->(), nullptr);
        EXPECT_EQ(dead.operator->(), nullptr);
        EXPECT_EQ(checks.Count(), 2);
        Ref<SceneObject> live(obj);
        EXPECT_EQ(live->name, "a");
        EXPECT_EQ(checks.Count(), 2);
    }
    {
        // Each of the three null arguments costs one check.
        CheckCapture checks;
        engine->AddModule(nullptr);
        EXPECT_EQ(engine->Adopt(nullptr), nullptr);
        EXPECT_EQ(obj->AddComponent(std::unique_ptr<Component>()), nullptr);
        EXPECT_EQ(checks.Count(), 3);
    }
}

TEST_F(EngineContract, ATypeNameBelongsToOneClass) {
    Types::RegisterComponent<Quiet>("ContractQuiet");
    {
        CheckCapture checks;
        Types::RegisterComponent<Quiet>("ContractQuiet");  // every fixture registers again
        EXPECT_EQ(checks.Count(), 0);
    }
    CheckCapture checks;
    // The name is taken, so the check fails and the first registration stays: the component made
    // below is still a Quiet.
    Types::RegisterComponent<OtherQuiet>("ContractQuiet");
    EXPECT_TRUE(checks.Contains("ContractQuiet"));
    auto made = Types::CreateComponent("ContractQuiet");
    EXPECT_NE(dynamic_cast<Quiet*>(made.get()), nullptr);
}

}  // namespace

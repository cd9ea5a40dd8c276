// The behaviour manager: which behaviour gets the physics and late ticks
// (the current one, the overrides, the temporary lock), gravity and the turn
// when nothing ran, the registration rules, and the ground test's margin.
#include <cmath>
#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsBody.h"
#include "player/BasicBehaviour.h"
#include "player/GenericBehaviour.h"
#include "support/NpcWorld.h"

namespace {
// A behaviour that counts what the manager calls on it; N makes a class
// (and so a behaviour code) of its own.
template <int N>
class Probe : public GenericBehaviour {
public:
    // The counters are public so that tests can read and zero them directly. The last one counts
    // how often the manager told this behaviour that another took over, not how often it overrode
    // something itself.
    int fixedTicks = 0, lateTicks = 0, overrides = 0;
    void LocalFixedUpdate() override { ++fixedTicks; }
    void LocalLateUpdate() override { ++lateTicks; }
    void OnOverride() override { ++overrides; }
};
using ProbeA = Probe<1>;
using ProbeB = Probe<2>;
using ProbeC = Probe<3>;

// Builds a bare player by hand, with a body, a capsule, the manager and three probes, so that what
// is dispatched can be read from the probes' counters. Probe a is the default and current
// behaviour, b is subscribed only, and c is on the object but unknown to the manager. The tests
// write the manager's public state directly and then either call it or let the engine tick.
class ManagerWorld : public NpcWorld {
protected:
    void SetUp() override {
        NpcWorld::SetUp();
        SetUpWorld(20);
        SceneObject* o = engine->CreateObject("Player");
        o->GetTransform().SetPosition({0, 0, 0});
        body = o->AddComponent<PhysicsBody>();
        // With all axes frozen, contacts cannot tip or spin the body, so a yaw read later comes
        // from the manager's own turning.
        body->SetFreezeRotation(true, true, true);
        auto* capsule = o->AddComponent<CapsuleCollider>();
        capsule->SetRadius(0.3f);
        capsule->SetHeight(1.8f);
        // A height of 1.8 centred at 0.9 puts the capsule's lowest point at y = 0, the object's
        // origin. The ground test measures from there.
        capsule->SetCenter({0, 0.9f, 0});
        manager = o->AddComponent<BasicBehaviour>();
        a = o->AddComponent<ProbeA>();
        b = o->AddComponent<ProbeB>();
        c = o->AddComponent<ProbeC>();
        manager->SubscribeBehaviour(a);
        manager->SubscribeBehaviour(b);
        // Makes a current as well as default; the tests rely on it being current from the start.
        manager->RegisterDefaultBehaviour(a->GetBehaviourCode());
        player = o;
    }
    SceneObject* player = nullptr;
    PhysicsBody* body = nullptr;
    BasicBehaviour* manager = nullptr;
    ProbeA* a = nullptr;
    ProbeB* b = nullptr;
    ProbeC* c = nullptr;
};

TEST_F(ManagerWorld, BehaviourCodesArePositiveAndOnePerClass) {
    EXPECT_GT(a->GetBehaviourCode(), 0);
    EXPECT_NE(a->GetBehaviourCode(), b->GetBehaviourCode());
    EXPECT_NE(b->GetBehaviourCode(), c->GetBehaviourCode());
    // The code belongs to the class and not to the component, so a second copy on the same object
    // shares it.
    auto* second = player->AddComponent<ProbeA>();
    EXPECT_EQ(second->GetBehaviourCode(), a->GetBehaviourCode());
    EXPECT_EQ(GenericBehaviour::CodeOf<ProbeB>(), b->GetBehaviourCode());
}

// One state of the manager and who should get ticks in it. A single expectation per probe covers
// both physics and late ticks, which go to the same behaviours.
struct DispatchCase {
    std::string name;
    bool overrideWithB;  // B overrides
    bool lockByA;        // A (the current one) holds the temporary lock
    bool disableA;
    bool aTicks, bTicks;
};

TEST_F(ManagerWorld, PhysicsAndLateTicksGoToTheCurrentTheOverridesOrTheLockHolder) {
    const std::vector<DispatchCase> cases = {
        {"no override, no lock: only the current one", false, false, false, true, false},
        {"a disabled current behaviour gets nothing", false, false, true, false, false},
        {"an override takes the ticks from the current one", true, false, false, false, true},
        {"the lock keeps the ticks with the current one", true, true, false, true, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // All rounds share one manager, so the enabled flag, the override list and the lock are
        // put back first; otherwise b from the third case would still be listed in the fourth.
        a->SetEnabled(!k.disableA);
        manager->overridingBehaviours.clear();
        manager->behaviourLocked = 0;
        if (k.overrideWithB) manager->OverrideWithBehaviour(b);
        // In the fourth case b is in the override list while the lock carries a's code. The lock
        // wins: a is ticked and b gets nothing.
        if (k.lockByA) manager->LockTempBehaviour(a->GetBehaviourCode());
        // Zeroed after the setup calls, so only ticks from the 0.1 s below are counted.
        a->fixedTicks = a->lateTicks = b->fixedTicks = b->lateTicks = 0;
        engine->Advance(0.1f);
        EXPECT_EQ(a->fixedTicks > 0, k.aTicks);
        EXPECT_EQ(a->lateTicks > 0, k.aTicks);
        EXPECT_EQ(b->fixedTicks > 0, k.bTicks);
        EXPECT_EQ(b->lateTicks > 0, k.bTicks);
        EXPECT_EQ(c->fixedTicks + c->lateTicks, 0) << "an unsubscribed behaviour is never dispatched";
    }
}

TEST_F(ManagerWorld, WhenNothingRanGravityComesBackAndTheBodyTurnsTowardsTheLastDirection) {
    struct Case {
        std::string name;
        bool overrideActive;
        bool gravityAfter, turned;
    };
    const std::vector<Case> cases = {
        {"nothing ran, no override: gravity on and the turn goes on", false, true, true},
        {"an override ran: neither", true, false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The first case leaves the body turned, so each case starts again from yaw 0.
        player->GetTransform().SetRotation(Quaternion::identity());
        // The current behaviour has to be disabled, or it would run and the fallback for an idle
        // tick would not be reached.
        a->SetEnabled(false);
        manager->overridingBehaviours.clear();
        // c was never subscribed, yet it can override, and that alone counts as something having
        // run.
        if (k.overrideActive) manager->OverrideWithBehaviour(c);
        // Gravity starts off, so finding it on afterwards shows that the manager switched it back.
        body->SetUseGravity(false);
        // The height of 0.5 is there to be dropped: the flat direction (1, 0, 0) is a yaw of 90
        // degrees, which the turn approaches but must not reach within 0.5 s.
        manager->SetLastDirection({1, 0.5f, 0});
        engine->Advance(0.5f);
        EXPECT_EQ(body->UseGravity(), k.gravityAfter);
        float yaw = player->GetTransform().Rotation().EulerAngles().y;
        if (k.turned) {
            EXPECT_GT(yaw, 20.0f) << "turning towards +x";
            EXPECT_LT(yaw, 90.0f) << "a share of the way per tick, not at once";
            EXPECT_EQ(manager->GetLastDirection().y, 0.0f) << "the stored direction is laid flat";
        } else {
            EXPECT_NEAR(yaw, 0.0f, 1e-3f);
        }
    }
}

TEST_F(ManagerWorld, OverridesTellTheCurrentBehaviourOnceAndRefuseDuplicates) {
    // The list goes from empty to one entry here, and that is the moment the current behaviour is
    // told.
    EXPECT_TRUE(manager->OverrideWithBehaviour(b));
    EXPECT_EQ(a->overrides, 1);
    EXPECT_EQ(b->overrides, 0) << "only the current behaviour is told";
    EXPECT_FALSE(manager->OverrideWithBehaviour(b)) << "already overriding";
    EXPECT_TRUE(manager->OverrideWithBehaviour(c));
    EXPECT_EQ(a->overrides, 1) << "a second, different override does not tell it again";
    EXPECT_TRUE(manager->IsOverriding());
    EXPECT_TRUE(manager->IsOverriding(c));
    EXPECT_FALSE(manager->IsOverriding(a));

    EXPECT_TRUE(manager->RevokeOverridingBehaviour(b));
    EXPECT_FALSE(manager->RevokeOverridingBehaviour(b)) << "no longer in the list";
    EXPECT_TRUE(manager->RevokeOverridingBehaviour(c));
    EXPECT_FALSE(manager->IsOverriding());

    // The list is empty again, so a new override would tell a once more; only its being disabled
    // keeps the count at 1.
    a->SetEnabled(false);
    EXPECT_TRUE(manager->OverrideWithBehaviour(b));
    EXPECT_EQ(a->overrides, 1) << "a disabled current behaviour is not told";
}

// Each case is a script of calls, with the current code and the lock holder checked after every
// step, so a refused call is shown to leave both as they were. In the first case C is refused
// while B is current, because B is not the default. Unregistering B brings back A, and then C is
// accepted.
TEST_F(ManagerWorld, RegistrationAndLockFollowTheirRules) {
    const int A = a->GetBehaviourCode(), B = b->GetBehaviourCode(), C = c->GetBehaviourCode();
    enum Op { Register, Unregister, Lock, Unlock };
    struct Step {
        Op op;
        int code;
        int current, locked;  // expected afterwards
    };
    struct Case {
        std::string name;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"a non-default behaviour cannot displace another",
         {{Register, B, B, 0}, {Register, C, B, 0}, {Unregister, B, A, 0}, {Register, C, C, 0}}},
        {"unregistering a code that is not current changes nothing",
         {{Register, B, B, 0}, {Unregister, C, B, 0}, {Unregister, A, B, 0}, {Unregister, B, A, 0}}},
        {"the lock is taken only when free and given back only by its holder",
         {{Lock, B, A, B}, {Lock, C, A, B}, {Unlock, C, A, B}, {Unlock, B, A, 0}, {Lock, C, A, C}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Registering the default also makes it current, so each case starts with A whatever the
        // last one left.
        manager->RegisterDefaultBehaviour(A);
        manager->behaviourLocked = 0;
        for (const auto& s : k.steps) {
            switch (s.op) {
                case Register: manager->RegisterBehaviour(s.code); break;
                case Unregister: manager->UnregisterBehaviour(s.code); break;
                case Lock: manager->LockTempBehaviour(s.code); break;
                case Unlock: manager->UnlockTempBehaviour(s.code); break;
            }
            EXPECT_EQ(manager->currentBehaviour, s.current);
            EXPECT_EQ(manager->behaviourLocked, s.locked);
        }
    }
    // The question asked is whether somebody else holds the lock. With B as holder, asking with no
    // code or with C gives true, and asking with B gives false.
    manager->behaviourLocked = B;
    EXPECT_TRUE(manager->GetTempLockStatus());
    EXPECT_TRUE(manager->GetTempLockStatus(C));
    EXPECT_FALSE(manager->GetTempLockStatus(B)) << "the holder asks about others";
}

TEST_F(ManagerWorld, SprintNeedsEveryBehaviourToAllowIt) {
    // Written directly, and no frame runs in this test, so reading the input cannot overwrite
    // them.
    manager->sprint = true;
    manager->v = 1;
    EXPECT_TRUE(manager->IsSprinting());
    b->canSprint = false;
    EXPECT_FALSE(manager->IsSprinting()) << "a subscribed behaviour forbids it";
    b->canSprint = true;
    c->canSprint = false;
    EXPECT_TRUE(manager->IsSprinting()) << "neither subscribed nor overriding: not asked";
    manager->OverrideWithBehaviour(c);
    EXPECT_FALSE(manager->IsSprinting()) << "an override forbids it";
    manager->RevokeOverridingBehaviour(c);
    // The sprint request is still on here; without movement it is not enough.
    manager->v = 0;
    EXPECT_FALSE(manager->IsSprinting()) << "standing still";
}

// A floor up to 0.2 below the player's origin counts as ground.
TEST_F(ManagerWorld, GroundCountsUpToTwoTenthsBelowTheOrigin) {
    // A kinematic body is not pulled down, so it stays at the height each case sets.
    body->SetKinematic(true);
    // 0.19 and 0.21 bracket the limit of 0.2; the limit itself is left untested, as rounding could
    // decide it either way.
    const std::vector<std::pair<float, bool>> heights = {
        {0.0f, true}, {0.1f, true}, {0.19f, true}, {0.21f, false}, {0.5f, false}};
    for (auto [height, grounded] : heights) {
        SCOPED_TRACE("origin " + std::to_string(height) + " above the floor");
        player->GetTransform().SetPosition({0, height, 0});
        // The transform was moved without a physics step, so the new pose has to be handed to
        // physics before the ground is queried.
        Physics::SyncTransforms();
        EXPECT_EQ(manager->IsGrounded(), grounded);
    }
    EXPECT_NEAR(manager->colExtents.x, 0.3f, 1e-3f) << "half the capsule's width";
}
}  // namespace

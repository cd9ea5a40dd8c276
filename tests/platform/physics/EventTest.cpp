// Collision and trigger events: order, contact data, who hears them, and
// safety when handlers destroy things.
#include "PhysicsFixture.h"

#include "platform/scene/Types.h"

using EventTest = PhysicsFixture;

TEST_F(EventTest, LandingReportsBeginThenStayThenEndWithContacts) {
    // The box's underside starts at 1.5, so under a gravity of 9.81 it would land at about 5.4,
    // comfortably past the 4 expected below.
    PhysicsBody* box = DynamicBox("Crate", {0, 2, 0});
    auto* boxLog = box->Owner().AddComponent<EventLog>();
    auto* groundLog = ground->AddComponent<EventLog>();
    Seconds(1.5f);
    ASSERT_FALSE(boxLog->entries.empty());
    // This reference, like mirrored below, points into a vector that later events may reallocate,
    // so neither is used once stepping resumes.
    const EventLog::Entry& first = boxLog->entries.front();
    EXPECT_EQ(first.kind, "CollisionBegin");
    EXPECT_EQ(first.other, "Ground");
    EXPECT_GE(first.contacts, 1);
    EXPECT_TRUE(Near(first.normal, {0, 1, 0}, 0.05f)) << "from the ground towards the box";
    EXPECT_NEAR(first.point.y, 0.0f, 0.05f);
    EXPECT_LT(first.relativeVelocity.y, -4.0f) << "the falling speed at impact";
    // Both sides get the same contact, but the normal is flipped for each hearer so that it points
    // from the other object towards the hearer.
    const EventLog::Entry& mirrored = groundLog->entries.front();
    EXPECT_EQ(mirrored.kind, "CollisionBegin");
    EXPECT_EQ(mirrored.other, "Crate");
    EXPECT_TRUE(Near(mirrored.normal, {0, -1, 0}, 0.05f));

    // Lift it off: the contact ends.
    box->GetTransform().SetPosition({0, 5, 0});
    // SetPosition is followed by a cleared velocity so the box starts its new fall from rest, and
    // three steps are far too few for it to land again.
    box->SetVelocity({});
    Step(3);
    // Kinds folds repeats into one entry: the many stays of the resting time show up once here and
    // are counted separately below.
    EXPECT_EQ(boxLog->Kinds(), (std::vector<std::string>{"CollisionBegin", "CollisionStay", "CollisionEnd"}));
    EXPECT_EQ(groundLog->Kinds(), boxLog->Kinds());
    EXPECT_EQ(boxLog->Count("CollisionBegin"), 1);
    // One begin, and a stay on every step the two touch after it.
    int64_t beginStep = boxLog->entries.front().step;
    int64_t endStep = boxLog->entries.back().step;
    // With a begin at step 10 and an end at step 40, the stays fill steps 11 to 39, which is 29,
    // or 40 - 10 - 1. This holds only while the box stays awake, since a sleeping contact sends no
    // stays.
    EXPECT_EQ(boxLog->Count("CollisionStay"), endStep - beginStep - 1);
}

TEST_F(EventTest, SleepingContactsGoQuietWithoutEnding) {
    // Placed exactly at its resting height, the box has nothing to bounce from and can settle into
    // sleep within the four seconds.
    PhysicsBody* box = DynamicBox("Crate", {0, 0.5f, 0});
    auto* events = box->Owner().AddComponent<EventLog>();
    Seconds(4.0f);
    // Has to stop the test on failure, because an awake box would go on adding stays and the
    // counts below would mean nothing.
    ASSERT_TRUE(box->IsSleeping());
    size_t quiet = events->entries.size();
    Seconds(1.0f);
    EXPECT_EQ(events->entries.size(), quiet) << "no stays while asleep";
    EXPECT_EQ(events->Count("CollisionEnd"), 0);
    // Waking is enough to bring the stays back. A begin here would mean the contact had been
    // dropped during sleep and found anew.
    box->WakeUp();
    Step();
    ASSERT_GT(events->entries.size(), quiet);
    EXPECT_EQ(events->entries.back().kind, "CollisionStay") << "the same contact, not a new one";
}

TEST_F(EventTest, ChildColliderOfABodyReportsToBothObjectsOnce) {
    SceneObject* root = engine->CreateObject("Cart");
    root->GetTransform().SetPosition({0, 1, 0});
    root->AddComponent<PhysicsBody>();
    auto* rootLog = root->AddComponent<EventLog>();
    // The collider sits on the child and the body on the parent. An event goes to the collider's
    // own object and to the object of the body it belongs to, so each log gets one copy.
    SceneObject* wheel = engine->CreateObject("Wheel", root);
    wheel->AddComponent<SphereCollider>();
    auto* wheelLog = wheel->AddComponent<EventLog>();
    Seconds(1.0f);
    EXPECT_EQ(rootLog->Count("CollisionBegin"), 1);
    EXPECT_EQ(wheelLog->Count("CollisionBegin"), 1);
    EXPECT_EQ(rootLog->entries.size(), wheelLog->entries.size());
}

TEST_F(EventTest, TriggerReportsEnterAndExitWithoutStopping) {
    // The zone fills heights 2.5 to 3.5, so the ball, with a radius of 0.25, touches it while its
    // centre is between 3.75 and 2.25 and comes to rest well below.
    SceneObject* zone = StaticBox("Zone", {0, 3, 0}, {4, 1, 4});
    zone->GetComponent<BoxCollider>()->SetTrigger(true);
    auto* zoneLog = zone->AddComponent<EventLog>();
    PhysicsBody* ball = Ball("Ball", {0, 6, 0}, 0.25f);
    auto* ballLog = ball->Owner().AddComponent<EventLog>();
    Seconds(1.5f);
    EXPECT_LT(ball->GetTransform().Position().y, 1.0f) << "fell through the zone";
    EXPECT_EQ(zoneLog->Kinds(), (std::vector<std::string>{"TriggerBegin", "TriggerStay", "TriggerEnd"}));
    EXPECT_EQ(zoneLog->entries.front().other, "Ball");
    EXPECT_EQ(ballLog->entries.front().kind, "TriggerBegin");
    EXPECT_EQ(ballLog->entries.front().other, "Zone");
    EXPECT_EQ(zoneLog->Count("CollisionBegin"), 0);
    // A static collider in the zone never triggers it: scenery does not meet scenery.
    StaticBox("Post", {3, 3, 3}, {1, 1, 1});
    zoneLog->entries.clear();
    Step(5);
    EXPECT_TRUE(zoneLog->entries.empty());
}

TEST_F(EventTest, TriggerOnABodyMovesWithItAndReportsToTheBodyToo) {
    // A weapon lying on the ground with a pick-up zone around it.
    PhysicsBody* gun = DynamicBox("Gun", {0, 0.5f, 0});
    auto* gunLog = gun->Owner().AddComponent<EventLog>();
    SceneObject* zone = engine->CreateObject("PickUpZone", &gun->Owner());
    auto* zoneSphere = zone->AddComponent<SphereCollider>();
    zoneSphere->SetRadius(2.0f);
    zoneSphere->SetTrigger(true);
    auto* zoneLog = zone->AddComponent<EventLog>();
    PhysicsBody* player = DynamicBox("Player", {6, 1, 0}, {0.6f, 2, 0.6f});
    player->SetKinematic(true);
    Seconds(0.5f);
    // The zone has no body of its own, so its collider belongs to the nearest one above it, the
    // gun's.
    EXPECT_EQ(zoneSphere->AttachedBody(), gun);
    // A trigger riding on a body meets scenery (the ground), never its own body.
    auto heard = [](EventLog* l, const std::string& kind, const std::string& other) {
        int n = 0;
        for (auto& e : l->entries) n += e.kind == kind && e.other == other;
        return n;
    };
    EXPECT_EQ(heard(zoneLog, "TriggerBegin", "Ground"), 1);
    EXPECT_EQ(heard(zoneLog, "TriggerBegin", "Gun"), 0);
    EXPECT_NEAR(gun->GetTransform().Position().y, 0.5f, 0.03f) << "the zone does not hold the gun up";

    // Twenty-five steps of 0.2 bring the player from x = 6 to x = 1. Its near face is then at 0.7,
    // well inside the zone but still short of the gun's side at 0.5, so only the trigger is
    // involved.
    for (int i = 0; i < 25; ++i) {  // walk in
        player->MovePosition(player->GetTransform().Position() + Vector3(-0.2f, 0, 0));
        Step();
    }
    EXPECT_EQ(heard(zoneLog, "TriggerBegin", "Player"), 1);
    EXPECT_EQ(heard(gunLog, "TriggerBegin", "Player"), 1) << "the body's object hears its trigger too";
    // The player is put back outside in a single move, and the next steps must notice that the
    // overlap is gone.
    player->MovePosition({6, 1, 0});
    Step(2);
    EXPECT_EQ(heard(zoneLog, "TriggerEnd", "Player"), 1);
    EXPECT_EQ(heard(zoneLog, "TriggerEnd", "Ground"), 0) << "still lying in it";
}

TEST_F(EventTest, SwitchingAColliderOffEndsItsContacts) {
    PhysicsBody* box = DynamicBox("Crate", {0, 0.5f, 0});
    auto* events = box->Owner().AddComponent<EventLog>();
    Seconds(0.5f);
    ASSERT_EQ(events->Count("CollisionBegin"), 1);
    // The side switched off is the static one, yet the box must hear the end on the very next
    // step.
    ground->GetComponent<BoxCollider>()->SetEnabled(false);
    Step();
    EXPECT_EQ(events->entries.back().kind, "CollisionEnd");
    // The end has been delivered by now, so any further entry would come from a collider that no
    // longer takes part.
    size_t count = events->entries.size();
    Seconds(0.5f);
    EXPECT_EQ(events->entries.size(), count) << "nothing more from a switched-off collider";
    EXPECT_LT(box->GetTransform().Position().y, 0.0f) << "and nothing holds the box up";
}

TEST_F(EventTest, HandlerDestroyingObjectsMidDeliveryIsSafe) {
    // Both boxes start at the same height and so land together, which means events for the second
    // may already be waiting when the first handler destroys it.
    PhysicsBody* a = DynamicBox("A", {0, 1, 0});
    PhysicsBody* b = DynamicBox("B", {3, 1, 0});
    auto* aLog = a->Owner().AddComponent<EventLog>();
    auto* groundLog = ground->AddComponent<EventLog>();
    auto* bLog = b->Owner().AddComponent<EventLog>();
    // Refs turn null when their objects die, so they can be tested afterwards. The raw pointers to
    // the boxes and their logs must not be used once the handler has run; only the ground's log
    // outlives it.
    Ref<SceneObject> aRef(&a->Owner()), bRef(&b->Owner());
    // The first one to land destroys both boxes at once, from inside its handler.
    aLog->onEvent = [&](const std::string&) {
        if (aRef) engine->DestroyNow(aRef.Get());
        if (bRef) engine->DestroyNow(bRef.Get());
    };
    bLog->onEvent = aLog->onEvent;
    Seconds(1.0f);
    EXPECT_FALSE(aRef);
    EXPECT_FALSE(bRef);
    Seconds(0.5f);
    // The ground heard at most the begins of that one step and nothing after.
    for (auto& e : groundLog->entries) EXPECT_EQ(e.kind, "CollisionBegin");
    // The ray goes down where A stood, so hitting the ground shows that the destroyed box has left
    // the queries as well.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, Vector3::down(), hit));
    EXPECT_EQ(hit.Object(), ground);
}

TEST_F(EventTest, IgnoredLayerPairsPassThroughEachOther) {
    Physics::IgnoreLayerCollision(0, 8, true);
    // Set as (0, 8) and read as (8, 0): the pair has no order.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(8, 0));
    PhysicsBody* ghost = DynamicBox("Ghost", {0, 1, 0});
    ghost->Owner().SetLayer(8);
    Seconds(1.0f);
    // A box that rests on the ground has its centre at 0.5, so anything below -0.5 means it went
    // right through.
    EXPECT_LT(ghost->GetTransform().Position().y, -0.5f);

    Physics::IgnoreLayerCollision(0, 8, false);
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(0, 8));
    // A fresh box is used because the ghost is already under the ground. It stands at x = 3, away
    // from where the ghost fell.
    PhysicsBody* solid = DynamicBox("Solid", {3, 1, 0});
    solid->Owner().SetLayer(8);
    Seconds(1.0f);
    EXPECT_NEAR(solid->GetTransform().Position().y, 0.5f, 0.05f);

    // Moving a resting body onto an ignored layer lets it drop at the next step.
    Physics::IgnoreLayerCollision(0, 9, true);
    solid->Owner().SetLayer(9);
    Seconds(1.0f);
    EXPECT_LT(solid->GetTransform().Position().y, -0.5f);

    // The capture starts here so that it holds only what the out-of-range call logs.
    LogCapture capture;
    Physics::IgnoreLayerCollision(0, 32, true);
    EXPECT_TRUE(capture.Contains("layers are 0 to 31", LogLevel::Warning));
}

namespace {

// Hook overrides declared out of the base's reach, and one inherited.
class HidesItsBegin : public Component {
public:
    // The counters are public because the tests read them directly, while the hooks below cannot
    // be called or named from outside.
    int begins = 0, triggers = 0;

private:
    // Access is checked against the static type, so a call through Component still reaches this
    // override although it is private.
    void OnCollisionBegin(const Collision&) override { ++begins; }

protected:
    void OnTriggerBegin(Collider&) override { ++triggers; }
};
class InheritsItsBegin final : public HidesItsBegin {};
class HearsNothing final : public Component {};
// The empty body still counts: the hook mask records that a function is overridden, not what it
// does.
class EndsOnly final : public Component {
public:
    void OnCollisionEnd(const Collision&) override {}
};

}  // namespace

TEST_F(EventTest, OnlyOverriddenHooksCountAsHeard) {
    using C = Component;
    struct Case {
        const char* what;
        uint8_t hooks, expected;
    };
    // Each row pairs the mask worked out for a type with the bits expected. An inherited override
    // counts just like one declared in the class itself.
    const Case cases[] = {
        {"no overrides", C::ContactHooksOf<HearsNothing>(), 0},
        {"one public override", C::ContactHooksOf<EndsOnly>(), C::kCollisionEndHook},
        {"private and protected overrides", C::ContactHooksOf<HidesItsBegin>(),
         C::kCollisionBeginHook | C::kTriggerBeginHook},
        {"overrides of a base class", C::ContactHooksOf<InheritsItsBegin>(),
         C::kCollisionBeginHook | C::kTriggerBeginHook},
        {"every hook", C::ContactHooksOf<EventLog>(), C::kAllContactHooks},
    };
    // The casts to int make a failure print numbers, since a uint8_t would be shown as a
    // character.
    for (const Case& c : cases) EXPECT_EQ(int(c.hooks), int(c.expected)) << c.what;
}

TEST_F(EventTest, HiddenAndInheritedOverridesHearTheirHooks) {
    // Registered so that AddComponent can make it from a string, a path where the caller never
    // names the C++ type and the hooks must come from the registration.
    Types::RegisterComponent<InheritsItsBegin>("EventTestInheritsItsBegin");
    PhysicsBody* box = DynamicBox("Crate", {0, 1, 0});
    auto* hidden = box->Owner().AddComponent<HidesItsBegin>();
    // The cast is valid because the registered type derives from HidesItsBegin, and a null result
    // stays null for the check that follows.
    auto* named = static_cast<HidesItsBegin*>(box->Owner().AddComponent("EventTestInheritsItsBegin"));
    ASSERT_NE(named, nullptr);
    auto* deaf = box->Owner().AddComponent<HearsNothing>();
    EXPECT_EQ(deaf->ContactHooks(), 0);
    // The zone covers z from 2 to 4 and the box ends at z = 0.5, so no trigger fires until the box
    // is moved into it.
    SceneObject* zone = StaticBox("Zone", {0, 0.5f, 3}, {2, 2, 2});
    zone->GetComponent<BoxCollider>()->SetTrigger(true);
    Seconds(1.0f);
    EXPECT_EQ(hidden->begins, 1) << "a private override is still called";
    EXPECT_EQ(named->begins, 1) << "a component made by the type registry knows its hooks too";
    box->GetTransform().SetPosition({0, 0.5f, 3});
    Step(2);
    EXPECT_EQ(hidden->triggers, 1);
    EXPECT_EQ(named->triggers, 1);
}

TEST_F(EventTest, AListenerAddedMidContactHearsItsStaysAndEnd) {
    // Nobody listens while the crate lands; then a listener arrives on each side.
    PhysicsBody* box = DynamicBox("Crate", {0, 0.5f, 0});
    box->SetVelocity({0.5f, 0, 0});  // sliding, so it stays awake
    Step(5);
    auto* boxLog = box->Owner().AddComponent<EventLog>();
    auto* groundLog = ground->AddComponent<EventLog>();
    Step(3);
    EXPECT_EQ(boxLog->Count("CollisionBegin"), 0) << "the contact began before it listened";
    // Three steps ran and two stays are enough, which leaves room for the first step after the
    // listeners were added.
    EXPECT_GE(boxLog->Count("CollisionStay"), 2);
    EXPECT_EQ(groundLog->Count("CollisionStay"), boxLog->Count("CollisionStay"));
    ASSERT_FALSE(boxLog->entries.empty());
    // The contact points must be gathered even though nobody was listening when the contact began.
    EXPECT_GE(boxLog->entries.back().contacts, 1) << "stays carry their contact points";
    // Lifted away: both hear the end.
    box->GetTransform().SetPosition({0, 5, 0});
    box->SetVelocity({});
    Step(2);
    EXPECT_EQ(boxLog->Count("CollisionEnd"), 1);
    EXPECT_EQ(groundLog->Count("CollisionEnd"), 1);
    // A listener that leaves stops hearing: nothing more after it is switched off its object.
    engine->DestroyNow(groundLog);
    // The box has 4.5 to fall, which at a gravity of 9.81 takes about 0.96 seconds. This wait only
    // just covers it, so a higher lift above would need a longer one.
    Seconds(1.0f);
    EXPECT_EQ(boxLog->Count("CollisionBegin"), 1) << "and the next landing is a new contact";
}

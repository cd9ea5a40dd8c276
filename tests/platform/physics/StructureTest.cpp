// Structure changes: which body a collider belongs to after bodies come and
// go, objects move in the hierarchy, and colliders are switched, added or
// removed from inside ticks and event handlers.
#include "PhysicsFixture.h"

namespace {

// Runs a callback from its physics tick or from collision begins.
class Hook final : public Component {
public:
    std::function<void()> onTick;
    std::function<void(const Collision&)> onBegin;
    void PhysicsTick() override {
        if (onTick) onTick();
    }
    void OnCollisionBegin(const Collision& c) override {
        if (onBegin) onBegin(c);
    }
};

}  // namespace

using StructureTest = PhysicsFixture;

// Where a collider's shape is, seen by a ray from above.
::testing::AssertionResult ShapeAt(SceneObject* o, Vector3 xz, float topY) {
    RaycastHit hit;
    if (!Physics::Raycast(Vector3(xz.x, 30, xz.z), Vector3::down(), hit))
        return ::testing::AssertionFailure() << "nothing under (" << xz.x << ", " << xz.z << ")";
    if (hit.Object() != o)
        return ::testing::AssertionFailure() << "hit " << hit.Object()->name << " instead of " << o->name;
    if (std::fabs(hit.point.y - topY) > 0.1f)
        return ::testing::AssertionFailure() << "top at " << hit.point.y << " instead of " << topY;
    return ::testing::AssertionSuccess();
}

TEST_F(StructureTest, ReparentingAnAncestorMovesItsCollidersIntoTheNewBody) {
    // A bare object holding a collider one level down, put under a body:
    // only the holder gets a new parent, the collider's own object does not.
    PhysicsBody* cart = DynamicBox("Cart", {0, 3, 0});
    SceneObject* holder = engine->CreateObject("Holder");
    holder->GetTransform().SetPosition({3, 3, 0});
    SceneObject* wheel = engine->CreateObject("Wheel", holder);
    wheel->AddComponent<BoxCollider>();
    Step();
    EXPECT_EQ(wheel->GetComponent<BoxCollider>()->AttachedBody(), nullptr) << "scenery at first";
    holder->GetTransform().SetParent(&cart->GetTransform());
    Seconds(1.5f);
    EXPECT_EQ(wheel->GetComponent<BoxCollider>()->AttachedBody(), cart);
    EXPECT_NEAR(wheel->GetTransform().Position().y, 0.5f, 0.05f) << "it fell with the cart";
    EXPECT_TRUE(ShapeAt(wheel, {3, 0, 0}, 1.0f));

    // And out again: the collider stays where it is, as scenery.
    holder->GetTransform().SetParent(nullptr);
    holder->GetTransform().SetPosition({6, 2, 0});
    Step();
    EXPECT_EQ(wheel->GetComponent<BoxCollider>()->AttachedBody(), nullptr);
    Seconds(0.5f);
    EXPECT_TRUE(ShapeAt(wheel, {6, 0, 0}, 2.5f)) << "scenery does not fall";
}

TEST_F(StructureTest, BodiesComingAndGoingReassignOnlyTheirColliders) {
    SceneObject* root = StaticBox("Root", {0, 2, 0}, {1, 1, 1});
    SceneObject* arm = StaticBox("Arm", {2, 2, 0}, {1, 1, 1});
    arm->GetTransform().SetParent(&root->GetTransform());
    SceneObject* hand = StaticBox("Hand", {4, 2, 0}, {1, 1, 1});
    hand->GetTransform().SetParent(&arm->GetTransform());
    Step();
    // A body on the arm takes the arm and the hand, not the root.
    auto* armBody = arm->AddComponent<PhysicsBody>();
    Step();
    EXPECT_EQ(root->GetComponent<Collider>()->AttachedBody(), nullptr);
    EXPECT_EQ(arm->GetComponent<Collider>()->AttachedBody(), armBody);
    EXPECT_EQ(hand->GetComponent<Collider>()->AttachedBody(), armBody);
    // A body on the root takes the root only; the arm's body keeps its own.
    auto* rootBody = root->AddComponent<PhysicsBody>();
    rootBody->SetKinematic(true);
    Step();
    EXPECT_EQ(root->GetComponent<Collider>()->AttachedBody(), rootBody);
    EXPECT_EQ(hand->GetComponent<Collider>()->AttachedBody(), armBody);
    // The arm's body goes: the arm and the hand join the root's body.
    engine->DestroyNow(armBody);
    Step();
    EXPECT_EQ(arm->GetComponent<Collider>()->AttachedBody(), rootBody);
    EXPECT_EQ(hand->GetComponent<Collider>()->AttachedBody(), rootBody);
    rootBody->MovePosition({0, 5, 0});
    Step(2);
    EXPECT_TRUE(ShapeAt(hand, {4, 0, 0}, 5.5f)) << "the hand's shape moved with the root's body";
    // The root's body switched off: all three are scenery again.
    rootBody->SetEnabled(false);
    Step();
    for (SceneObject* o : {root, arm, hand}) EXPECT_EQ(o->GetComponent<Collider>()->AttachedBody(), nullptr) << o->name;
    EXPECT_TRUE(ShapeAt(arm, {2, 0, 0}, 5.5f));
}

TEST_F(StructureTest, ChangesFromTicksAndHandlersTakeEffectSafely) {
    // Falling crates; each landing switches off its own collider, adds a
    // fresh one to a child and destroys the body of the previous crate.
    std::vector<Ref<PhysicsBody>> crates;
    std::vector<SceneObject*> objects;
    for (int i = 0; i < 6; ++i) {
        crates.emplace_back(DynamicBox("Crate" + std::to_string(i), {i * 2.0f - 5, 1.0f + i, 0}));
        objects.push_back(&crates.back()->Owner());
    }
    int landings = 0;
    std::vector<bool> landed(6, false);
    for (int i = 0; i < 6; ++i) {
        auto* hook = crates[i]->Owner().AddComponent<Hook>();
        hook->onBegin = [&, i](const Collision& c) {
            if (c.object.name != "Ground" || !crates[i] || landed[i]) return;
            landed[i] = true;
            ++landings;
            SceneObject& self = crates[i]->Owner();
            self.GetComponent<BoxCollider>()->SetEnabled(false);
            SceneObject* child = engine->CreateObject("Fresh", &self);
            child->GetTransform().SetLocalPosition({0, 0, 0});
            child->AddComponent<SphereCollider>()->SetRadius(0.5f);
            if (i > 0 && crates[i - 1]) engine->DestroyNow(crates[i - 1].Get());
        };
    }
    // A tick that toggles a collider on and off every step while it falls.
    SceneObject* blinker = &DynamicBox("Blinker", {8, 4, 0})->Owner();
    auto* tick = blinker->AddComponent<Hook>();
    tick->onTick = [&] {
        auto* c = blinker->GetComponent<BoxCollider>();
        c->SetEnabled(!c->Enabled());
    };
    Seconds(3.0f);
    EXPECT_EQ(landings, 6);
    // The last crate still has a body and rests on its new sphere.
    ASSERT_TRUE(crates[5]);
    Collider* fresh = crates[5]->Owner().FindChild("Fresh")->GetComponent<Collider>();
    EXPECT_EQ(fresh->AttachedBody(), crates[5].Get());
    EXPECT_NEAR(crates[5]->GetTransform().Position().y, 0.5f, 0.05f);
    for (int i = 0; i < 5; ++i) {
        ASSERT_FALSE(crates[i]) << "body " << i << " was destroyed by the next landing";
        // Its object stays, and its sphere is scenery now, where it landed.
        SceneObject* o = objects[i];
        EXPECT_EQ(o->FindChild("Fresh")->GetComponent<Collider>()->AttachedBody(), nullptr);
    }
    tick->onTick = nullptr;
    blinker->GetComponent<BoxCollider>()->SetEnabled(true);
    Seconds(2.0f);
    EXPECT_NEAR(blinker->GetTransform().Position().y, 0.5f, 0.05f) << "back on, it lands and stays up";
}

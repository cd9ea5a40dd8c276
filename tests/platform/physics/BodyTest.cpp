// Bodies under the real Bullet world: falling and resting, the force modes,
// kinematic bodies, teleports, compound shapes and sleeping.
#include "PhysicsFixture.h"

#include <cmath>

using BodyTest = PhysicsFixture;

// After 0.3 s of free fall the box has dropped about 0.44 and moves at about 2.9 downwards, which
// the first bounds allow for with some room. The later checks want it at rest, upright and not
// drifted sideways.
TEST_F(BodyTest, DroppedBoxFallsLandsAndRests) {
    PhysicsBody* box = DynamicBox("Crate", {0, 3, 0});
    Seconds(0.3f);
    float fallen = box->GetTransform().Position().y;
    EXPECT_LT(fallen, 2.7f) << "it should be falling";
    EXPECT_LT(box->Velocity().y, -2.0f);
    Seconds(3.0f);
    Vector3 p = box->GetTransform().Position();
    // The position is the box's centre, so it rests half its height above the ground's top at y =
    // 0.
    EXPECT_NEAR(p.y, 0.5f, 0.03f) << "resting on the ground's top face";
    EXPECT_NEAR(p.x, 0.0f, 0.01f);
    EXPECT_LT(box->Velocity().Magnitude(), 0.05f);
    EXPECT_LT(Quaternion::Angle(box->GetTransform().Rotation(), Quaternion::identity()), 1.0f);
}

// One row gives a push along x and the speed it must cause in one step of 0.02 s. Force and
// Acceleration act over the step, while Impulse and VelocityChange act in full at once.
struct ForceCase {
    ForceMode mode;
    float mass, force;
    float expectedDv;        // after one step
    bool changesAtOnce;      // visible in Velocity() before the step
};

class ForceModeTest : public PhysicsFixture, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModeTest, ChangesVelocityByTheExpectedAmount) {
    const ForceCase& c = GetParam();
    PhysicsBody* b = DynamicBox("Puck", {0, 5, 0}, {1, 1, 1}, c.mass);
    // Without gravity and angular drag, the push is the one thing that can change the velocity, so
    // small tolerances hold.
    b->SetUseGravity(false);
    b->SetAngularDrag(0);
    Step();  // in the world, at rest
    ASSERT_NEAR(b->Velocity().Magnitude(), 0.0f, 1e-6f);
    b->AddForce({c.force, 0, 0}, c.mode);
    // The modes that act over time must show no change yet. Code that reads the velocity right
    // after such a push sees the old value.
    EXPECT_NEAR(b->Velocity().x, c.changesAtOnce ? c.expectedDv : 0.0f, 1e-5f);
    Step();
    EXPECT_NEAR(b->Velocity().x, c.expectedDv, 1e-4f);
    EXPECT_NEAR(b->Velocity().y, 0.0f, 1e-6f);
    Step(3);  // the push does not repeat
    EXPECT_NEAR(b->Velocity().x, c.expectedDv, 1e-4f);
}

// Acceleration ignores mass: 10 * 0.02 = 0.2. Impulse divides by it: 10 / 2 = 5. VelocityChange is
// taken as it stands. The last row repeats Force with a quarter of the mass and so gives four
// times 0.1.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(
                             // 10 N on 2 kg for 0.02 s
                             ForceCase{ForceMode::Force, 2.0f, 10.0f, 0.1f, false},
                             ForceCase{ForceMode::Acceleration, 2.0f, 10.0f, 0.2f, false},
                             ForceCase{ForceMode::Impulse, 2.0f, 10.0f, 5.0f, true},
                             ForceCase{ForceMode::VelocityChange, 2.0f, 10.0f, 10.0f, true},
                             ForceCase{ForceMode::Force, 0.5f, 10.0f, 0.4f, false}));

TEST_F(BodyTest, GravityFlagAndDrag) {
    PhysicsBody* floating = DynamicBox("Floating", {0, 5, 0});
    floating->SetUseGravity(false);
    PhysicsBody* dragged = DynamicBox("Dragged", {5, 5, 0});
    dragged->SetUseGravity(false);
    dragged->SetDrag(5.0f);
    dragged->SetVelocity({1, 0, 0});
    Seconds(1.0f);
    EXPECT_NEAR(floating->GetTransform().Position().y, 5.0f, 1e-4f);
    // Fifty steps of 1 / (1 + 0.02 * 5).
    EXPECT_NEAR(dragged->Velocity().x, std::pow(1.0f / 1.1f, 50.0f), 1e-3f);
}

// The push falls off in a straight line from the centre to the radius of 4. At distance 1 it is 10
// * (1 - 1 / 4) = 7.5, at 2 it is 5, and at 4.5 nothing is left. The distance is to the body's
// centre, not to its nearest face.
TEST_F(BodyTest, ExplosionPushFadesWithDistanceAndStopsAtTheRadius) {
    struct Case { float distance, expectedSpeed; };
    const Case cases[] = {{1.0f, 7.5f}, {2.0f, 5.0f}, {4.5f, 0.0f}};
    for (const Case& c : cases) {
        PhysicsBody* b = DynamicBox("Target", {c.distance, 10, 0});
        b->SetUseGravity(false);
        Step();
        b->AddExplosionForce(10.0f, {0, 10, 0}, 4.0f, 0.0f, ForceMode::Impulse);
        EXPECT_NEAR(b->Velocity().Magnitude(), c.expectedSpeed, 1e-4f) << "at " << c.distance;
        if (c.expectedSpeed > 0) {
            EXPECT_GT(b->Velocity().x, 0.0f) << "pushed away from the centre";
        }
        // The targets lie along one line from the same centre, so the old one is removed before
        // the next is made and cannot touch it.
        engine->DestroyNow(&b->Owner());
    }
}

TEST_F(BodyTest, KinematicBodyIsNotPushedButPushes) {
    // The wall is given a mass of 1 against the ball's 50, so if it still counted as a dynamic
    // body the hit would clearly move it.
    PhysicsBody* wall = DynamicBox("Wall", {0, 1, 0}, {1, 2, 1}, 1.0f);
    wall->SetKinematic(true);
    PhysicsBody* ball = Ball("Ball", {-3, 1, 0});
    ball->SetMass(50.0f);
    ball->SetUseGravity(false);
    ball->SetVelocity({10, 0, 0});
    Seconds(1.0f);
    EXPECT_TRUE(Near(wall->GetTransform().Position(), {0, 1, 0}, 1e-5f)) << "a heavy ball must not move it";
    EXPECT_LT(ball->GetTransform().Position().x, -0.9f) << "the ball stopped at the wall";

    // Moved by its transform, the kinematic body sweeps a resting box along.
    PhysicsBody* box = DynamicBox("Box", {2, 0.5f, 0});
    // Lets the box settle on the ground before the wall reaches it.
    Seconds(0.5f);
    for (int i = 0; i < 50; ++i) {
        // Fifty moves of 0.04 with a step after each make 2 units in one second. A single jump of
        // 2 would set the wall down on top of the box instead of pushing it.
        wall->GetTransform().SetPosition(wall->GetTransform().Position() + Vector3(0.04f, 0, 0));
        Step();
    }
    EXPECT_NEAR(wall->GetTransform().Position().x, 2.0f, 1e-4f);
    // The wall's front face ends at 2 + 0.5 = 2.5 and the box's centre is half a unit further, at
    // 3. The bound leaves 0.1 for contact slack.
    EXPECT_GT(box->GetTransform().Position().x, 2.9f) << "pushed ahead of the wall";
}

TEST_F(BodyTest, GameCodeMovingTheTransformTeleportsTheBody) {
    PhysicsBody* b = DynamicBox("Crate", {0, 0.5f, 0});
    Seconds(0.5f);
    b->GetTransform().SetPosition({10, 4, 0});
    Step();
    Vector3 p = b->GetTransform().Position();
    EXPECT_NEAR(p.x, 10.0f, 1e-3f);
    EXPECT_GT(p.y, 3.9f);
    // One step of gravity lowers it by about 9.81 * 0.02 * 0.02 = 0.004. That puts it just under
    // 4, which shows the body is simulated from its new place.
    EXPECT_LT(p.y, 4.0f) << "and falls from there";
    RaycastHit hit;
    // The transform alone could look right while the physics world kept the old place, so a ray
    // checks where the body can be hit.
    ASSERT_TRUE(Physics::Raycast({10, 10, 0}, Vector3::down(), hit));
    EXPECT_EQ(hit.body, b);
}

TEST_F(BodyTest, MovePositionOnKinematicBodyArrivesAtTheNextStep) {
    PhysicsBody* k = DynamicBox("Platform", {0, 2, 0});
    k->SetKinematic(true);
    Step();
    k->MovePosition({1, 2, 0});
    // MovePosition just records the target. The transform must not change until the next step has
    // run.
    EXPECT_NEAR(k->GetTransform().Position().x, 0.0f, 1e-6f);
    Step();
    EXPECT_NEAR(k->GetTransform().Position().x, 1.0f, 1e-5f);
    // One unit in a step of 0.02 s is a speed of 50. A plain teleport would leave the velocity at
    // zero, and bodies in the way would not be pushed along.
    EXPECT_NEAR(k->Velocity().x, 1.0f / Engine::kPhysicsStep, 0.5f) << "the move has a velocity that pushes";
}

TEST_F(BodyTest, CompoundCollidersOnChildrenMoveWithTheirBody) {
    SceneObject* root = engine->CreateObject("Cart");
    root->GetTransform().SetPosition({0, 5, 0});
    auto* body = root->AddComponent<PhysicsBody>();
    body->SetUseGravity(false);
    // The children have colliders but no body of their own, so their shapes join the nearest body
    // above them and sit at their local offsets.
    SceneObject* wheel = engine->CreateObject("Wheel", root);
    wheel->GetTransform().SetLocalPosition({2, 0, 0});
    auto* wheelBox = wheel->AddComponent<BoxCollider>();
    SceneObject* seat = engine->CreateObject("Seat", root);
    seat->GetTransform().SetLocalPosition({-2, 0, 0});
    seat->AddComponent<SphereCollider>();
    Step();
    EXPECT_EQ(wheelBox->AttachedBody(), body);

    body->SetVelocity({0, 0, 5});
    Seconds(1.0f);
    EXPECT_NEAR(root->GetTransform().Position().z, 5.0f, 1e-3f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({2, 10, 5}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider, wheelBox);
    EXPECT_EQ(hit.body, body);
    // The wheel's centre is at y = 5 and its top half a unit higher.
    EXPECT_NEAR(hit.point.y, 5.5f, 1e-3f);
    // Starting at y = 10 with a length of 9, the ray ends at y = 1 and cannot reach the ground. A
    // hit would be a shape left at the old place.
    EXPECT_FALSE(Physics::Raycast({2, 10, 0}, Vector3::down(), hit, 9.0f)) << "nothing left behind";

    // With gravity the whole cart lands on both parts.
    body->SetUseGravity(true);
    Seconds(3.0f);
    // Both parts at the same height means the cart lies level, so each child's shape carried its
    // side.
    EXPECT_NEAR(wheel->GetTransform().Position().y, 0.5f, 0.05f);
    EXPECT_NEAR(seat->GetTransform().Position().y, 0.5f, 0.05f);
}

TEST_F(BodyTest, CollidersAddedOrRemovedAtRunTimeReshapeTheBody) {
    PhysicsBody* b = DynamicBox("Crate", {0, 5, 0});
    b->SetUseGravity(false);
    Step();
    SceneObject* arm = engine->CreateObject("Arm", &b->Owner());
    arm->GetTransform().SetLocalPosition({3, 0, 0});
    auto* armBox = arm->AddComponent<BoxCollider>();
    RaycastHit hit;
    // No step runs between adding the collider and this ray, so a query has to see the new shape
    // at once. The same goes for the removal below.
    ASSERT_TRUE(Physics::Raycast({3, 10, 0}, Vector3::down(), hit));
    EXPECT_EQ(hit.collider, armBox);
    EXPECT_EQ(hit.body, b);
    engine->DestroyNow(arm);
    EXPECT_FALSE(Physics::Raycast({3, 10, 0}, Vector3::down(), hit, 9.0f));
    Step();
    // Removing the arm must take away just that part. The crate's own collider still belongs to
    // the body.
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::down(), hit));
    EXPECT_EQ(hit.body, b);
}

TEST_F(BodyTest, RemovingTheBodyLeavesItsCollidersAsScenery) {
    PhysicsBody* b = DynamicBox("Crate", {0, 5, 0});
    Step();
    // This destroys the body component and not the object, so the box collider stays behind
    // without a body.
    engine->DestroyNow(b);
    Seconds(0.5f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::down(), hit));
    EXPECT_EQ(hit.body, nullptr);
    // The top face was at about 5.5. Had the crate kept falling for the half second it would be
    // near 4.3.
    EXPECT_GT(hit.point.y, 5.0f) << "no longer falling";
}

TEST_F(BodyTest, ForceAtAnOffsetPushesAndSpins) {
    PhysicsBody* b = DynamicBox("Door", {0, 5, 0}, {1, 1, 1}, 2.0f);
    b->SetUseGravity(false);
    b->SetAngularDrag(0);
    Step();
    b->AddForceAtPosition({0, 0, 1}, {1, 5, 0}, ForceMode::Impulse);
    // The impulse of 1 on a mass of 2 gives 0.5, the same as a push through the centre. The offset
    // adds spin without taking away from the linear speed.
    EXPECT_NEAR(b->Velocity().z, 0.5f, 1e-5f);
    Step();
    // The lever of 1 along x crossed with a push along +z gives a torque along -y.
    EXPECT_LT(b->AngularVelocity().y, -0.5f) << "a push on the right edge turns it about -y";
    EXPECT_NEAR(b->AngularVelocity().x, 0.0f, 1e-4f);
    b->AddForceAtPosition({0, 0, 1}, b->GetTransform().Position(), ForceMode::Impulse);
    float spin = b->AngularVelocity().y;
    Step();
    EXPECT_NEAR(b->AngularVelocity().y, spin, 1e-4f) << "a push through the centre adds no spin";
}

TEST_F(BodyTest, PositionConstraintsHoldTheirAxes) {
    PhysicsBody* b = DynamicBox("Slider", {0, 5, 0});
    b->SetFreezePosition(false, true, false);
    b->SetVelocity({1, 3, 0});
    // There is no step in between, so the frozen part is dropped when the velocity is set and not
    // later by the solver.
    EXPECT_EQ(b->Velocity(), Vector3(1, 0, 0)) << "a frozen axis drops its speed";
    Seconds(1.0f);
    EXPECT_NEAR(b->GetTransform().Position().y, 5.0f, 1e-4f) << "gravity cannot move it down";
    EXPECT_NEAR(b->GetTransform().Position().x, 1.0f, 1e-3f);
}

TEST_F(BodyTest, FrozenRotationIgnoresTorque) {
    PhysicsBody* b = DynamicBox("Player", {0, 5, 0});
    b->SetUseGravity(false);
    // The flags are for x, y and z in turn. Just y stays free, and the equal torque on the three
    // axes shows that the others are held.
    b->SetFreezeRotation(true, false, true);
    Step();
    b->AddTorque({10, 10, 10}, ForceMode::Impulse);
    Step();
    EXPECT_NEAR(b->AngularVelocity().x, 0.0f, 1e-6f);
    EXPECT_NEAR(b->AngularVelocity().z, 0.0f, 1e-6f);
    EXPECT_GT(b->AngularVelocity().y, 1.0f);
}

TEST_F(BodyTest, RestingBodyFallsAsleepAndWakesOnAForce) {
    PhysicsBody* b = DynamicBox("Crate", {0, 0.5f, 0});
    // Long enough at rest for the body to be put to sleep without being asked.
    Seconds(4.0f);
    EXPECT_TRUE(b->IsSleeping());
    // A sleeping body would ignore the push if it were not woken, so the position is checked as
    // well as the flag.
    b->AddForce({0, 0, 0.5f}, ForceMode::VelocityChange);
    Step();
    EXPECT_FALSE(b->IsSleeping());
    EXPECT_GT(b->GetTransform().Position().z, 0.0f);
    b->Sleep();
    Step();
    EXPECT_TRUE(b->IsSleeping());
    // Sleep has to clear the speed from the push above. Otherwise the body would carry on with it
    // after waking.
    EXPECT_EQ(b->Velocity(), Vector3());
    b->WakeUp();
    EXPECT_FALSE(b->IsSleeping());
}

TEST_F(BodyTest, DeactivatedHierarchyLeavesTheWorld) {
    PhysicsBody* b = DynamicBox("Crate", {0, 3, 0});
    Step();
    ground->SetActive(false);
    Seconds(1.0f);
    // A free fall of about a second from y = 3 ends near -1.9, well below where the ground would
    // have stopped it.
    EXPECT_LT(b->GetTransform().Position().y, -0.5f) << "fell through the switched-off ground";
    b->Owner().SetActive(false);
    Vector3 frozen = b->GetTransform().Position();
    Seconds(0.5f);
    // Compared exactly, because an object out of the world must not be written to at all.
    EXPECT_EQ(b->GetTransform().Position(), frozen) << "an inactive body is not simulated";
    b->Owner().SetActive(true);
    Step();
    EXPECT_LT(b->GetTransform().Position().y, frozen.y) << "and resumes with its velocity";
}

// Moving a parent's transform moves its children too. If the child's body wrote its own fall and
// the parent's move were then added, the child would drop about 2.45 instead of 1.23. Adding the
// child's body first tests the order in which that is easiest to get wrong.
TEST_F(BodyTest, BodyOnAChildObjectIsNotCarriedTwiceByItsParentBody) {
    SceneObject* parent = engine->CreateObject("Pelvis");
    parent->GetTransform().SetPosition({0, 20, 0});
    // The two boxes are 3 apart and do not touch, so each is in plain free fall and the formula
    // below holds for both.
    parent->AddComponent<BoxCollider>();
    SceneObject* child = engine->CreateObject("Thigh", parent);
    child->GetTransform().SetLocalPosition({3, 0, 0});
    child->AddComponent<BoxCollider>();
    child->AddComponent<PhysicsBody>();   // registered before its parent's body
    parent->AddComponent<PhysicsBody>();
    Seconds(0.5f);
    float expected = 20.0f - 0.5f * 9.81f * 0.25f;
    EXPECT_NEAR(parent->GetTransform().Position().y, expected, 0.05f);
    EXPECT_NEAR(child->GetTransform().Position().y, expected, 0.05f) << "falls like its parent, not twice as far";
}

// At three units a step the dart would be at 3 and then at 6, with no step ending inside the pane
// at 4.95 to 5.05. Stopping it takes a check along the path and not just at the step ends.
TEST_F(BodyTest, FastSmallBodiesDoNotPassThroughThinWalls) {
    StaticBox("Pane", {5, 2, 0}, {0.1f, 4, 4});
    PhysicsBody* dart = Ball("Dart", {0, 2, 0}, 0.05f);
    dart->SetUseGravity(false);
    dart->SetVelocity({150, 0, 0});  // three metres a step
    Seconds(0.5f);
    EXPECT_LT(dart->GetTransform().Position().x, 5.0f) << "stopped at the pane";
}

TEST_F(BodyTest, GravityCanChangeAtRunTime) {
    PhysicsBody* b = DynamicBox("Balloon", {0, 5, 0});
    // One step under the old gravity leaves the body with about -0.196 of speed. This is why the
    // last check subtracts 9.81 times a step from the 2 gained in the second that follows.
    Step();
    Physics::SetGravity({0, 2, 0});
    EXPECT_TRUE(Near(Physics::Gravity(), {0, 2, 0}, 1e-6f));
    Seconds(1.0f);
    EXPECT_GT(b->GetTransform().Position().y, 5.5f) << "it rises";
    EXPECT_NEAR(b->Velocity().y, 2.0f - 9.81f * Engine::kPhysicsStep, 0.05f);
}

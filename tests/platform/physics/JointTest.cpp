// Joints hold bodies together and let go when removed.
#include "PhysicsFixture.h"

#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/HingeJoint.h"

using JointTest = PhysicsFixture;

// The body starts level with the pivot and 2 units to its right, so each pose of the swing must
// stay 2 units from (0, 6, 0) and the bottom of the arc is y = 4. Getting below 4.2 therefore
// takes nearly a full quarter swing, not just a sag.
TEST_F(JointTest, HingeToTheWorldSwingsAtConstantRadiusUntilRemoved) {
    PhysicsBody* bob = DynamicBox("Bob", {2, 6, 0}, {0.4f, 0.4f, 0.4f});
    auto* hinge = bob->Owner().AddComponent<HingeJoint>();
    hinge->SetAnchor({-2, 0, 0});  // the pivot at (0, 6, 0)
    hinge->SetAxis({0, 0, 1});
    // Gives the world a step in which to build the joint from the anchor and axis set above.
    Step();
    EXPECT_TRUE(hinge->IsBuilt());
    float lowest = 10;
    for (int i = 0; i < 100; ++i) {
        Step();
        Vector3 p = bob->GetTransform().Position();
        EXPECT_NEAR((p - Vector3(0, 6, 0)).Magnitude(), 2.0f, 0.05f) << "step " << i;
        EXPECT_NEAR(p.z, 0.0f, 0.01f) << "stays in the hinge's plane";
        lowest = std::min(lowest, p.y);
    }
    EXPECT_LT(lowest, 4.2f) << "it swung down";
    // Destroys the component alone. The body lives on, so bob can still be read after the fall.
    engine->DestroyNow(hinge);
    Seconds(1.0f);
    EXPECT_LT(bob->GetTransform().Position().y, 1.0f) << "released, it falls";
}

TEST_F(JointTest, HingeLimitsStopTheSwing) {
    PhysicsBody* bob = DynamicBox("Bob", {2, 6, 0}, {0.4f, 0.4f, 0.4f});
    auto* hinge = bob->Owner().AddComponent<HingeJoint>();
    hinge->SetAnchor({-2, 0, 0});
    hinge->SetAxis({0, 0, 1});
    hinge->SetLimits(true, -30, 30);
    Seconds(2.0f);
    Vector3 arm = bob->GetTransform().Position() - Vector3(0, 6, 0);
    // The arm began along +x, so this angle is how far it has turned. The upper bound allows 3
    // degrees of give past the limit of 30, and the lower bound of 20 catches a hinge that did not
    // swing.
    float angle = Vector3::Angle(Vector3::right(), arm);
    EXPECT_LT(angle, 33.0f) << "held within 30 degrees of where it started";
    EXPECT_GT(angle, 20.0f);
}

TEST_F(JointTest, ConeTwistTiesTwoBodiesAndLetsGo) {
    PhysicsBody* torso = DynamicBox("Torso", {0, 6, 0}, {1, 1, 1});
    // A kinematic torso is a fixed support: a dynamic one would fall along with the arm and the
    // shoulder would leave its place.
    torso->SetKinematic(true);
    PhysicsBody* arm = DynamicBox("Arm", {0, 4.5f, 0}, {0.4f, 1.5f, 0.4f});
    auto* joint = arm->Owner().AddComponent<ConeTwistJoint>();
    joint->SetConnectedBody(torso);
    // Half the arm's height of 1.5 puts the anchor on its top face, 4.5 + 0.75 = 5.25, which is
    // 0.25 below the torso's underside at 5.5.
    joint->SetAnchor({0, 0.75f, 0});  // the shoulder at (0, 5.25, 0)
    joint->SetAxis({0, 1, 0});
    arm->SetVelocity({3, 0, 0});
    Seconds(1.5f);
    // Maps the anchor through the arm's present pose. The arm may turn as it swings, but this one
    // point must stay where it was.
    Vector3 shoulder = arm->GetTransform().TransformPoint({0, 0.75f, 0});
    EXPECT_TRUE(Near(shoulder, {0, 5.25f, 0}, 0.05f)) << "the arm hangs from the torso";
    joint->SetEnabled(false);
    Seconds(1.0f);
    EXPECT_LT(arm->GetTransform().Position().y, 1.0f) << "switched off, the joint holds nothing";
}

// The joint sits on b and refers to a, so destroying a's object leaves the joint alive with
// nothing to connect to. It must then report that it is not built and let b fall, rather than go
// on holding b in place.
TEST_F(JointTest, DestroyingAJointedBodyFreesTheOther) {
    PhysicsBody* a = DynamicBox("A", {0, 6, 0});
    a->SetKinematic(true);
    PhysicsBody* b = DynamicBox("B", {0, 4.5f, 0});
    auto* joint = b->Owner().AddComponent<ConeTwistJoint>();
    joint->SetConnectedBody(a);
    joint->SetAnchor({0, 0.75f, 0});
    Seconds(0.5f);
    EXPECT_GT(b->GetTransform().Position().y, 4.0f);
    engine->DestroyNow(&a->Owner());
    Seconds(1.0f);
    EXPECT_FALSE(joint->IsBuilt());
    EXPECT_LT(b->GetTransform().Position().y, 1.0f);
}

// The object has no PhysicsBody, and three steps give the joint three occasions to complain, so a
// count of one shows that the message is not repeated.
TEST_F(JointTest, JointWithoutABodyWarnsAndHoldsNothing) {
    SceneObject* o = engine->CreateObject("Loose");
    auto* joint = o->AddComponent<HingeJoint>();
    Step(3);
    EXPECT_FALSE(joint->IsBuilt());
    EXPECT_TRUE(log.Contains("joint on \"Loose\"", LogLevel::Warning));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "said once, not every step";
}

// A joint waiting for its bodies keeps being tried, however many steps and
// queries pass first, and holds once they are there.
TEST_F(JointTest, AJointWaitingForItsBodyHoldsOnceItArrives) {
    PhysicsBody* torso = DynamicBox("Torso", {0, 6, 0});
    torso->SetKinematic(true);
    SceneObject* arm = engine->CreateObject("Arm");
    arm->GetTransform().SetPosition({0, 4.5f, 0});
    arm->AddComponent<BoxCollider>()->SetSize({0.4f, 1.5f, 0.4f});
    // The joint goes on before the arm has a body, which is the order under test. The body follows
    // after the loop.
    auto* joint = arm->AddComponent<ConeTwistJoint>();
    joint->SetConnectedBody(torso);
    joint->SetAnchor({0, 0.75f, 0});
    joint->SetAxis({0, 1, 0});
    RaycastHit hit;
    for (int i = 0; i < 3; ++i) {
        Step();
        Physics::Raycast({0, 10, 0}, Vector3::down(), hit);  // a query readies the world too
    }
    ASSERT_FALSE(joint->IsBuilt()) << "the arm has no body yet";
    // Nothing is set on the joint again: it must pick up this body by itself, with the torso,
    // anchor and axis given earlier.
    arm->AddComponent<PhysicsBody>();
    Seconds(1.0f);
    EXPECT_TRUE(joint->IsBuilt());
    EXPECT_TRUE(Near(arm->GetTransform().TransformPoint({0, 0.75f, 0}), {0, 5.25f, 0}, 0.05f)) << "the arm hangs";
}

TEST_F(JointTest, JointsHoldWhenKinematicLimbsGoLimp) {
    // A ragdoll arm kept kinematic while alive, then released.
    PhysicsBody* torso = DynamicBox("Torso", {0, 6, 0});
    torso->SetKinematic(true);
    PhysicsBody* arm = DynamicBox("Arm", {0, 4.5f, 0}, {0.4f, 1.5f, 0.4f});
    arm->SetKinematic(true);
    auto* joint = arm->Owner().AddComponent<ConeTwistJoint>();
    joint->SetConnectedBody(torso);
    joint->SetAnchor({0, 0.75f, 0});
    joint->SetAxis({0, 1, 0});
    Seconds(0.5f);
    EXPECT_TRUE(joint->IsBuilt());
    // From here the joint has to bear the arm, which the kinematic flag held up until now. The
    // sideways push makes it swing, so a joint that is built but does not constrain shows up as a
    // shifted shoulder.
    arm->SetKinematic(false);
    arm->SetVelocity({0, 0, 4});
    Seconds(1.5f);
    EXPECT_TRUE(joint->IsBuilt());
    Vector3 shoulder = arm->GetTransform().TransformPoint({0, 0.75f, 0});
    EXPECT_TRUE(Near(shoulder, {0, 5.25f, 0}, 0.05f));
}

TEST_F(JointTest, NestedLimbBodiesKeepTheirOwnPoses) {
    // The forearm's object is a child of the upper arm's, and its body was
    // created first: posing the upper arm after it would drag it off its body.
    SceneObject* upper = engine->CreateObject("UpperArm");
    upper->GetTransform().SetPosition({0, 2, 0});
    upper->AddComponent<BoxCollider>();
    SceneObject* fore = engine->CreateObject("ForeArm", upper);
    fore->GetTransform().SetLocalPosition({1.2f, 0, 0});
    fore->AddComponent<BoxCollider>();
    PhysicsBody* foreBody = fore->AddComponent<PhysicsBody>();
    PhysicsBody* upperBody = upper->AddComponent<PhysicsBody>();
    auto* elbow = fore->AddComponent<HingeJoint>();
    elbow->SetConnectedBody(upperBody);
    // The boxes are one unit wide and their centres 1.2 apart, which leaves a gap of 0.2. An
    // anchor at -0.6 puts the elbow in the middle of it, at world x = 0.6.
    elbow->SetAnchor({-0.6f, 0, 0});
    elbow->SetAxis({0, 0, 1});
    upperBody->SetVelocity({0, 0, 2});
    Seconds(2.5f);
    for (SceneObject* o : {upper, fore}) {
        Vector3 p = o->GetTransform().Position();
        EXPECT_NEAR(p.y, 0.5f, 0.05f) << o->name << " rests on the ground";
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(p + Vector3(0, 3, 0), Vector3::down(), hit)) << o->name;
        EXPECT_EQ(hit.Object(), o) << "its collider is where its transform is";
        EXPECT_NEAR(hit.point.y, p.y + 0.5f, 0.05f) << o->name;
    }
    EXPECT_NEAR(Vector3::Distance(upper->GetTransform().Position(), fore->GetTransform().Position()), 1.2f, 0.05f);
    EXPECT_EQ(foreBody->Owner().Parent(), upper);
}

// A joint tied to the world pivots where its anchor put it when it was
// built, wherever the object was spawned and however it was turned.
TEST_F(JointTest, JointsTiedToTheWorldPivotWhereTheyWereSpawned) {
    struct Case {
        const char* kind;
        Vector3 at;
        float turn;  // degrees about y
    };
    const Case cases[] = {
        {"cone", {30, 2, -40}, 0},
        {"cone", {-25, 4, 18}, 70},
        {"hinge", {30, 2, -40}, 0},
        {"hinge", {-25, 4, 18}, 90},
    };
    auto swing = [&](const Case& k) {
        PhysicsBody* ball = Ball("Wrecker", k.at, 0.6f);
        ball->GetTransform().SetRotation(Quaternion::Euler(0, k.turn, 0));
        // The first letter of kind picks the joint: 'c' gives a cone twist, anything else a hinge.
        // The casts give both branches the common type Joint*.
        Joint* joint = k.kind[0] == 'c' ? static_cast<Joint*>(ball->Owner().AddComponent<ConeTwistJoint>())
                                        : static_cast<Joint*>(ball->Owner().AddComponent<HingeJoint>());
        joint->SetAnchor({0, 3.5f, 0});
        joint->SetAxis(k.kind[0] == 'c' ? Vector3(0, 1, 0) : Vector3(1, 0, 0));
        // The turn is about y and the anchor lies on y, so turning does not move it: for the ball
        // at (30, 2, -40) the pivot is (30, 5.5, -40). The ball starts straight below, at the
        // lowest point of its path.
        Vector3 pivot = k.at + Vector3(0, 3.5f, 0);
        // A push across: the hinge swings in its plane (local y-z), the cone swings freely.
        Vector3 push = ball->GetTransform().TransformDirection({0, 0, 5});
        ball->SetVelocity(push);
        Step();
        ASSERT_TRUE(joint->IsBuilt());
        float lowest = 100, widest = 0;
        for (int i = 0; i < 120; ++i) {
            Step();
            Vector3 p = ball->GetTransform().Position();
            ASSERT_NEAR((p - pivot).Magnitude(), 3.5f, 0.1f) << "step " << i;
            lowest = std::min(lowest, p.y);
            widest = std::max(widest, (p - k.at).Magnitude());
        }
        EXPECT_GT(lowest, k.at.y - 0.1f) << "it never drops below where it hung";
        EXPECT_GT(widest, 1.0f) << "it swings";
        if (k.kind[0] == 'h') {
            // Carries the hinge's axis, local x, into the world. Any offset from the pivot along
            // it is movement out of the swing plane.
            Vector3 axisW = ball->GetTransform().TransformDirection({1, 0, 0});
            EXPECT_NEAR(Vector3::Dot(ball->GetTransform().Position() - pivot, axisW.Normalized()), 0.0f, 0.05f)
                << "stays in the hinge's plane";
        }
        // Clears the spot for the next case, since the first and third cases share a position.
        engine->DestroyNow(&ball->Owner());
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.kind) + " turned " + std::to_string(k.turn));
        swing(k);
    }
}

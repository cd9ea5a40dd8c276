#include <cmath>

#include "AnimFixture.h"

namespace {
const char* kEvents = R"({
  "parameters": [{"name": "Reload", "kind": "trigger"}, {"name": "Speed", "kind": "float"},
                 {"name": "speedMultiplier", "kind": "float", "value": 1}],
  "layers": [{"name": "Base", "defaultState": "Move",
    "states": [{"name": "Move", "blendX": "Speed", "speedParameter": "speedMultiplier",
                "motions": [{"clip": "idle", "x": 0}, {"clip": "walk", "x": 1.5}, {"clip": "run", "x": 4}],
                "events": [{"time": 0.25, "function": "Step"}]},
               {"name": "Reload", "clip": "reload", "events": [{"time": 0.95, "function": "EndReloadWeapon"}]}],
    "transitions": [{"from": "Any", "to": "Reload", "duration": 0, "conditions": [{"parameter": "Reload", "mode": "trigger"}]},
                    {"from": "Reload", "to": "Move", "duration": 0.2, "hasExitTime": true, "exitTime": 1}]}]})";

// Handles root motion by reading it and moving the object at half the rate.
class HalfRootMotion final : public Component {
public:
    AnimationController* anim = nullptr;
    void OnRootMotion() override {
        Vector3 full = anim->RootPosition() - GetTransform().Position();
        GetTransform().SetPosition(GetTransform().Position() + full * 0.5f);
    }
};
}  // namespace

TEST_F(AnimFixture, AnimationEventCallsItsOperationOncePerPass) {
    AnimationController* c = Character(Setup(nlohmann::json::parse(kEvents)));
    auto* counter = c->Owner().AddComponent<MessageCounter>();
    Frame();
    c->SetTrigger("Reload");
    // The reload lasts 1.8 s; play it out and well beyond.
    engine->Advance(4.0f);
    EXPECT_EQ(counter->Count("EndReloadWeapon"), 1);
    EXPECT_TRUE(c->GetCurrentState(0).IsName("Move"));

    // A looping state fires each loop; a frame that spans the event time fires it once.
    counter->received.clear();
    c->SetFloat("Speed", 1.5f);  // walk: 1.1 s per loop
    engine->Advance(1.1f * 3 + 0.05f);
    EXPECT_EQ(counter->Count("Step"), 3);
    counter->received.clear();
    c->Play("Reload", 0, 0.9f);
    Frame(0.5f);  // from 0.9 well past 0.95 in one frame
    EXPECT_EQ(counter->Count("EndReloadWeapon"), 1);

    // Disabled: no events, and the pose holds.
    counter->received.clear();
    c->Play("Reload", 0, 0.0f);
    Frame();
    Quaternion arm = c->GetBoneTransform(HumanBone::LeftUpperArm)->LocalRotation();
    c->SetEnabled(false);
    engine->Advance(3.0f);
    EXPECT_EQ(counter->Count("EndReloadWeapon"), 0);
    EXPECT_EQ(c->GetBoneTransform(HumanBone::LeftUpperArm)->LocalRotation(), arm);
    c->SetEnabled(true);
    engine->Advance(3.0f);
    EXPECT_EQ(counter->Count("EndReloadWeapon"), 1);
}

TEST_F(AnimFixture, WalkingSpeedComesFromTheClipsAndScalesWithTheMultiplier) {
    AnimationController* c = Character(Setup(nlohmann::json::parse(kEvents)));
    c->applyRootMotion = true;
    c->Owner().GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));  // facing +x
    struct Case {
        float speed, multiplier, expected;  // units per second
    } cases[] = {
        {0.0f, 1.0f, 0.0f}, {1.5f, 1.0f, 1.5f}, {2.75f, 1.0f, 2.75f}, {4.0f, 1.0f, 4.0f}, {1.5f, 2.0f, 3.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "Speed " << k.speed << " x " << k.multiplier);
        c->SetFloat("Speed", k.speed);
        c->SetFloat("speedMultiplier", k.multiplier);
        Frame();
        Vector3 start = c->Owner().GetTransform().Position();
        engine->Advance(1.0f);
        Vector3 moved = c->Owner().GetTransform().Position() - start;
        EXPECT_NEAR(moved.x, k.expected, 0.02f);
        EXPECT_NEAR(moved.z, 0.0f, 1e-3f);
        EXPECT_TRUE(Near(c->Velocity(), {k.expected, 0, 0}, 0.02f));
    }
    // A component that reads the root motion in the hook moves the object itself.
    auto* half = c->Owner().AddComponent<HalfRootMotion>();
    half->anim = c;
    c->SetFloat("Speed", 4.0f);
    c->SetFloat("speedMultiplier", 1.0f);
    Frame();
    Vector3 start = c->Owner().GetTransform().Position();
    engine->Advance(1.0f);
    EXPECT_NEAR((c->Owner().GetTransform().Position() - start).x, 2.0f, 0.03f);
    // Without applyRootMotion and with no handler, nothing moves the object.
    half->SetEnabled(false);
    c->applyRootMotion = false;
    start = c->Owner().GetTransform().Position();
    engine->Advance(1.0f);
    EXPECT_EQ(c->Owner().GetTransform().Position(), start);
    EXPECT_GT(c->DeltaPosition().Magnitude(), 0.0f);  // still measured
}

TEST_F(AnimFixture, TwoDimensionalBlendsTurnAndWalkInProportion) {
    AnimatorSetup* s = Setup(nlohmann::json::parse(R"({
      "parameters": [{"name": "AngularSpeed", "kind": "float"}, {"name": "Speed", "kind": "float"}],
      "layers": [{"states": [{"name": "Move", "blendX": "AngularSpeed", "blendY": "Speed",
        "motions": [{"clip": "idle", "x": 0, "y": 0}, {"clip": "turn_left", "x": -2.1, "y": 0},
                    {"clip": "turn_right", "x": 2.1, "y": 0}, {"clip": "walk", "x": 0, "y": 1.5},
                    {"clip": "run", "x": 0, "y": 4}]}]}]})"));
    AnimationController* c = Character(s);
    c->applyRootMotion = true;
    struct Case {
        float angular, speed;
        float degreesPerSecond, forwardPerSecond;  // clockwise from above; along the facing
    } cases[] = {
        {2.1f, 0, 120, 0},     // the turn clip itself
        {-1.05f, 0, -60, 0},   // half way to the left turn
        {0, 2.75f, 0, 2.75f},  // half way between walk and run
        {0, 1.5f, 0, 1.5f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "AngularSpeed " << k.angular << " Speed " << k.speed);
        c->SetFloat("AngularSpeed", k.angular);
        c->SetFloat("Speed", k.speed);
        Frame();
        Transform& t = c->Owner().GetTransform();
        t.SetRotation(Quaternion::identity());
        Vector3 start = t.Position();
        engine->Advance(0.5f);
        EXPECT_NEAR(Mathf::DeltaAngle(0, t.EulerAngles().y), k.degreesPerSecond * 0.5f, 1.0f);
        if (k.degreesPerSecond == 0) {
            EXPECT_NEAR((t.Position() - start).z, k.forwardPerSecond * 0.5f, 0.02f);
        }
    }
}

TEST_F(AnimFixture, PivotFollowsThePlantedFootWhileWalking) {
    AnimationController* c = Character(Setup(nlohmann::json::parse(kEvents)));
    c->SetFloat("Speed", 1.5f);
    int nearLeft = 0, nearRight = 0;
    for (int i = 0; i < 132; ++i) {  // two walk cycles
        Frame();
        Vector3 p = c->PivotPosition();
        Vector3 l = c->GetBoneTransform(HumanBone::LeftFoot)->Position();
        Vector3 r = c->GetBoneTransform(HumanBone::RightFoot)->Position();
        Vector3 lower = l.y < r.y ? l : r;
        EXPECT_LE(Vector3::Distance(p, lower), Vector3::Distance(p, l.y < r.y ? r : l) + 1e-4f);
        nearLeft += Vector3::Distance(p, l) <= 0.15f;
        nearRight += Vector3::Distance(p, r) <= 0.15f;
    }
    // Each foot carries the weight for a good part of the cycle.
    EXPECT_GT(nearLeft, 20);
    EXPECT_GT(nearRight, 20);
}

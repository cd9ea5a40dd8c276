// Locomotion: walking by the clips' root motion, turning to the camera-
// relative input, the speed levels, jumps (take-off speed, standing jumps,
// the lock), and the capsule's frictions against walls.
#include <cmath>
#include <string>
#include <vector>

#include "PlayerWorld.h"
#include "platform/anim/AnimationController.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/ui/Joystick.h"

namespace {
// Puts the spawned player under a stick the tests hold and reads back where it went, the
// animator's values and the capsule's friction. Pushes of 0.8 stay below the sprint threshold of
// 0.9, so they walk or run at the chosen level. Jumps are requested through the move behaviour and
// take effect in later frames, which is why tests wait with RunUntil.
class Locomotion : public PlayerWorld {
protected:
    void SetUp() override {
        PlayerWorld::SetUp();
        SpawnPlayer();
        stick = engine->CreateObject("Stick")->AddComponent<Joystick>();
        manager->MoveJoystick = stick;
        anim = manager->GetAnim();
        capsule = player->GetComponent<CapsuleCollider>();
    }
    Vector3 Position() const { return player->GetTransform().Position(); }
    bool Jumping() const { return anim->GetBool("Jump"); }
    // Frames of the given length until `done` or `seconds` pass; true when done.
    template <class F> bool RunUntil(F done, float seconds, float dt = 1.0f / 60) {
        for (float t = 0; t < seconds; t += dt) {
            // The condition is tested after each frame, and not before the first, so it can also
            // record a value per frame, as the apex checks do.
            engine->Frame(dt);
            if (done()) return true;
        }
        return false;
    }
    Joystick* stick = nullptr;
    AnimationController* anim = nullptr;
    CapsuleCollider* capsule = nullptr;
};

TEST_F(Locomotion, TheStickWalksTheCharacterTheWayTheCameraLooks) {
    ASSERT_TRUE(manager->IsGrounded());
    EXPECT_EQ(manager->currentBehaviour, move->GetBehaviourCode()) << "locomotion is the default";
    cam->angleH = 90;  // the camera looks along +x
    stick->Push({0, 0.8f});
    engine->Advance(2.0f);
    Vector3 p = Position();
    EXPECT_GT(p.x, 3.0f) << "forward is the camera's forward";
    EXPECT_LT(std::fabs(p.z), 2.0f) << "only the turn's first steps go along +z";
    EXPECT_NEAR(p.y, 0.0f, 0.05f) << "stays on the ground";
    EXPECT_NEAR(player->GetTransform().Rotation().EulerAngles().y, 90.0f, 5.0f) << "faces the way it walks";
    stick->Push({0, 0});
    // One second to come to rest; only the half second after it is compared.
    engine->Advance(1.0f);
    Vector3 stopped = Position();
    engine->Advance(0.5f);
    EXPECT_LT(Vector3::Distance(stopped, Position()), 0.05f) << "let go, it stands";
}

TEST_F(Locomotion, TheWheelChoosesASpeedLevelThatSprintOverrides) {
    stick->Push({0, 0.8f});
    struct Case {
        std::string name;
        float wheelNotches;
        bool sprint;
        float speed;
    };
    // "Mouse ScrollWheel" reads 0.1 a notch.
    const std::vector<Case> cases = {
        {"down to the walking floor", -20, false, 0.8f * 0.15f},
        {"up two notches", 2, false, 0.8f * 0.35f},
        {"up to the running ceiling", 20, false, 0.8f * 1.0f},
        {"sprinting ignores the level", -20, true, 2.0f},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        In().Inject(InputEvent::MouseWheel(k.wheelNotches));
        if (k.sprint) stick->Push({0, 1});
        engine->Advance(1.0f);
        EXPECT_NEAR(move->speed, k.speed, 1e-4f);
        EXPECT_NEAR(anim->GetFloat("Speed"), k.speed, 0.01f) << "damped towards it";
    }
}

TEST_F(Locomotion, AMovingJumpLeavesAtTheTakeOffSpeedAndHoldsTheLockUntilItLands) {
    stick->Push({0, 0.8f});
    engine->Advance(1.0f);
    // Above 0.1 the jump counts as a moving one and gets its impulse; the standing jump test
    // covers the other side.
    ASSERT_GT(anim->GetFloat("Speed"), 0.1f);
    const float startY = Position().y;
    move->Jump();
    // The step that takes off sets the velocity; catch it before gravity has
    // had a whole step.
    float takeOff = 0;
    ASSERT_TRUE(RunUntil([&] { return Jumping(); }, 0.2f, 0.02f));
    takeOff = body->Velocity().y;
    // The speed that rises to 1.5 m under gravity: the root of 2 x 9.81 x 1.5 is about 5.42. One
    // step of 0.02 s takes off 0.2, so about 5.23 is expected.
    const float expected = std::sqrt(2 * 9.81f * 1.5f);
    EXPECT_NEAR(expected, 5.42f, 0.01f);
    EXPECT_NEAR(takeOff, expected - 9.81f * 0.02f, 0.05f) << "5.42 m/s less at most one step of gravity";
    EXPECT_EQ(manager->behaviourLocked, move->GetBehaviourCode());
    EXPECT_EQ(capsule->Material().dynamicFriction, 0.0f);
    EXPECT_EQ(capsule->Material().staticFriction, 0.0f);

    float apex = startY;
    bool landed = RunUntil(
        [&] {
            // The height is recorded before the landing check, so the last frame counts too.
            apex = std::max(apex, Position().y);
            return !Jumping();
        },
        3.0f);
    ASSERT_TRUE(landed);
    EXPECT_NEAR(apex - startY, 1.5f, 0.1f) << "jumpHeight";
    EXPECT_EQ(manager->behaviourLocked, 0) << "the lock goes on landing";
    EXPECT_FALSE(move->jump);
    EXPECT_EQ(capsule->Material().dynamicFriction, 0.6f);
    EXPECT_EQ(capsule->Material().staticFriction, 0.6f);
}

TEST_F(Locomotion, AStandingJumpPlaysTheJumpWithoutAnImpulse) {
    engine->Advance(0.5f);
    ASSERT_LE(anim->GetFloat("Speed"), 0.1f);
    const float startY = Position().y;
    move->Jump();
    ASSERT_TRUE(RunUntil([&] { return Jumping(); }, 0.2f, 0.02f));
    EXPECT_EQ(manager->behaviourLocked, move->GetBehaviourCode());
    float apex = startY;
    // The condition never holds, so the whole 0.5 s run. A real take-off at 5.42 m/s would be
    // about 1.48 m up by then, far beyond the 0.02 allowed.
    RunUntil([&] {
        apex = std::max(apex, Position().y);
        return false;
    }, 0.5f);
    EXPECT_LT(apex - startY, 0.02f) << "no upward impulse";
    EXPECT_EQ(capsule->Material().dynamicFriction, 0.6f) << "frictions untouched";
}

TEST_F(Locomotion, NoJumpIsRequestedWhileAnOverrideIsActive) {
    manager->OverrideWithBehaviour(aim);
    move->Jump();
    // No frame has run, so this shows the request refused in the call itself rather than used up
    // later.
    EXPECT_FALSE(move->jump);
    manager->RevokeOverridingBehaviour(aim);
    move->Jump();
    EXPECT_TRUE(move->jump);
}

TEST_F(Locomotion, AWallDropsTheFrictionsToZeroAndLeavingItRestoresThem) {
    SceneObject* wall = engine->CreateObject("Wall");
    // The wall is 0.5 thick around z = 3, so its near face is at 2.75. The limit further down is
    // 2.75 - 0.29 = 2.46 for the character's origin.
    wall->GetTransform().SetPosition({0, 1.5f, 3});
    wall->GetTransform().SetLocalScale({6, 3, 0.5f});
    wall->AddComponent<BoxCollider>();
    stick->Push({0, 0.8f});
    ASSERT_TRUE(RunUntil([&] { return capsule->Material().dynamicFriction == 0.0f; }, 3.0f));
    EXPECT_EQ(capsule->Material().staticFriction, 0.0f);
    EXPECT_TRUE(move->isColliding);
    // Pressed against it the character stands still, without jitter.
    engine->Advance(0.5f);
    Vector3 a = Position();
    engine->Advance(0.5f);
    EXPECT_LT(Vector3::Distance(a, Position()), 0.05f);
    EXPECT_LT(Position().z, 3 - 0.25f - 0.29f) << "not through the wall";

    // Walking away ends the contact, and both frictions must then return to 0.6.
    stick->Push({0, -0.8f});
    ASSERT_TRUE(RunUntil([&] { return capsule->Material().dynamicFriction == 0.6f; }, 3.0f));
    EXPECT_EQ(capsule->Material().staticFriction, 0.6f);
}

// Held back by a ledge the body stands still, but the clips still run: the
// jump keeps their pace in the air and carries the character up onto it.
TEST_F(Locomotion, AJumpAgainstALedgeCarriesTheCharacterOntoIt) {
    SceneObject* ledge = engine->CreateObject("Ledge");
    // The front face is at z = 4 - 2 = 2 and the top at 0.35 + 0.35 = 0.7, the height expected at
    // the end. A z above 2.5 means standing well past the edge.
    ledge->GetTransform().SetPosition({0, 0.35f, 4});
    ledge->GetTransform().SetLocalScale({6, 0.7f, 4});
    ledge->AddComponent<BoxCollider>();
    stick->Push({0, 0.8f});
    engine->Advance(2.0f);
    ASSERT_LT(Position().z, 2.0f - 0.29f) << "stopped at the ledge";
    move->Jump();
    engine->Advance(1.5f);
    EXPECT_NEAR(Position().y, 0.7f, 0.05f) << "on top";
    EXPECT_GT(Position().z, 2.5f);
}

// The spectator camera switches the manager off: the character must stand
// rather than run on with the last input, and take no jump or aim request.
TEST_F(Locomotion, SwitchingTheManagerOffStopsTheCharacterAndItsRequests) {
    // The character has to be moving first, or standing still afterwards would prove nothing.
    stick->Push({0, 0.8f});
    engine->Advance(1.0f);
    manager->SetEnabled(false);
    // This second lets the speed die down; the distance is measured over the next one.
    engine->Advance(1.0f);
    Vector3 a = Position();
    engine->Advance(1.0f);
    EXPECT_LT(Vector3::Distance(a, Position()), 0.05f);
    EXPECT_EQ(manager->GetV(), 0.0f);
    EXPECT_NEAR(anim->GetFloat("Speed"), 0.0f, 1e-3f);
    // Both keys go down while the manager is off, so neither the jump nor the aim may be taken up.
    In().Inject(InputEvent::Key("space", true));
    In().Inject(InputEvent::MouseButton(1, true, {640, 360}));
    engine->Advance(0.5f);
    EXPECT_FALSE(move->jump) << "no jump is kept for later";
    EXPECT_FALSE(aim->aim);
}

TEST_F(Locomotion, TheCharacterWalksUpARamp) {
    SceneObject* ramp = engine->CreateObject("Ramp");
    // The tilt sinks the near end below the floor, so there is no step to climb. The top surface
    // rises about 0.32 per metre and leaves the floor near z = 4.3, so a height above 1.0 is
    // reached past z = 7.
    ramp->GetTransform().SetPosition({0, 1.0f, 8});
    ramp->GetTransform().SetRotation(Quaternion::Euler(-18, 0, 0));
    ramp->GetTransform().SetLocalScale({4, 0.4f, 12});
    ramp->AddComponent<BoxCollider>();
    stick->Push({0, 0.8f});
    engine->Advance(4.0f);
    EXPECT_GT(Position().y, 1.0f) << "climbed";
    EXPECT_GT(Position().z, 5.0f);
}
}  // namespace

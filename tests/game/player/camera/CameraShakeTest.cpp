// The camera shake: explosions near the player start it, it dies down, and
// it wobbles about whatever rotation the orbit camera gives the camera.
#include "CameraWorld.h"
#include "health/Effects.h"
#include "player/camera/CameraShake.h"

namespace {
class CameraShakeTest : public CameraWorld {
protected:
    void SetUp() override {
        CameraWorld::SetUp();
        Build();
        shake = cameraObj->AddComponent<CameraShake>();
        shake->shakeForce = {2, 1.5f, 1};
        shake->strength = 0;
        shake->decay = 2;
        shake->frequency = 25;
        shake->reach = 20;
        Frames(2);
    }
    // The rotation the orbit camera gives the camera this frame.
    Quaternion OrbitRotation() const { return Quaternion::Euler(-orbit->angleV, orbit->GetH(), 0); }
    float OffBy() const { return Quaternion::Angle(cameraObj->GetTransform().Rotation(), OrbitRotation()); }
    CameraShake* shake = nullptr;
};

TEST_F(CameraShakeTest, ExplosionShakesByHowNearThePlayerItWas) {
    struct Case {
        const char* what;
        Vector3 at;
        float strength;
    } cases[] = {
        {"5 m away", {0, 0, 5}, 0.75f},
        {"15 m away", {0, 0, 15}, 0.25f},
        {"beyond reach", {0, 0, 25}, 0},
        {"at the player's feet (capped)", {0, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shake->strength = 0;
        // The explosives' shared sweep, as a barrel, mine or bomb runs it.
        ExplosionSweep(c.at, 1, 0, 0, false, nullptr);
        EXPECT_NEAR(shake->strength, c.strength, 1e-4f);
    }
}

TEST_F(CameraShakeTest, ShakeDiesDownAndLeavesTheCameraWhereTheOrbitPutsIt) {
    ASSERT_FLOAT_EQ(OffBy(), 0) << "no shake: the camera is left alone";
    ExplosionSweep({0, 0, 4}, 1, 0, 0, false, nullptr);
    float peak = 0;
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        peak = std::max(peak, OffBy());
    }
    EXPECT_GT(peak, 0.3f) << "the camera wobbled";
    // Strength 0.8 at 2 a second is gone after 0.4 s; 20 frames have passed.
    Frames(10);
    EXPECT_FLOAT_EQ(shake->strength, 0);
    Frames(1);
    EXPECT_NEAR(OffBy(), 0, 1e-3f) << "the wobble is gone, not frozen in";
    // The orbit camera still turns the camera afterwards.
    orbit->angleH = 45;
    Frames(1);
    EXPECT_NEAR(OffBy(), 0, 1e-3f);
}

TEST_F(CameraShakeTest, WobbleFollowsTheOrbitCamerasTurn) {
    shake->decay = 0;
    shake->Shake(1);
    for (float yaw : {0.0f, 90.0f, 200.0f}) {
        SCOPED_TRACE(yaw);
        orbit->angleH = yaw;
        Frames(3);
        // At most a quarter of the amplitude (2.7 degrees at full strength) off the orbit's rotation.
        EXPECT_LT(OffBy(), 1.0f);
    }
}

TEST_F(CameraShakeTest, SteadyWobbleWithoutAnythingElseTurningTheCamera) {
    // The plain component: strength 1, no decay, about a fixed start rotation.
    SceneObject* still = engine->CreateObject("Still Camera");
    still->GetTransform().SetRotation(Quaternion::Euler(0, 30, 0));
    auto* wobble = still->AddComponent<CameraShake>();
    wobble->shakeForce = {4, 4, 0};
    EXPECT_EQ(wobble->startRotation, still->GetTransform().Rotation());
    float maxOff = 0;
    for (int i = 0; i < 600; ++i) {
        Frames(1);
        maxOff = std::max(maxOff, Quaternion::Angle(still->GetTransform().Rotation(), Quaternion::Euler(0, 30, 0)));
    }
    EXPECT_GT(maxOff, 2.0f);
    EXPECT_LT(maxOff, 6.0f) << "it wobbles about where it started instead of drifting away";
    EXPECT_EQ(wobble->strength, 1);
}
TEST_F(CameraShakeTest, ShakeOfACameraNothingElseTurnsEndsWhereItStarted) {
    // A spectator camera standing still: only the shake turns it.
    SceneObject* still = engine->CreateObject("Still Camera");
    const Quaternion start = Quaternion::Euler(10, -40, 0);
    still->GetTransform().SetRotation(start);
    auto* s = still->AddComponent<CameraShake>();
    s->shakeForce = {3, 3, 1};
    s->strength = 0;
    s->decay = 2;
    s->frequency = 25;
    Frames(2);
    s->Shake(0.5f);
    Frames(5);
    EXPECT_GT(Quaternion::Angle(still->GetTransform().Rotation(), start), 0.2f);
    Frames(40);  // 0.5 at 2 a second is gone after 15 frames
    EXPECT_NEAR(Quaternion::Angle(still->GetTransform().Rotation(), start), 0, 1e-3f);
}
}  // namespace

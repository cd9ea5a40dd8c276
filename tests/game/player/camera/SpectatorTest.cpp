// The spectator key: the one camera object switches between following the
// player and flying free.
#include "CameraWorld.h"
#include "game/FreeCamera.h"

namespace {
class SpectatorTest : public CameraWorld {
protected:
    void SetUp() override {
        CameraWorld::SetUp();
        Build();
        free = cameraObj->AddComponent<FreeCamera>();
        free->drivesSpawner = false;
        Frames(2);
    }
    void Press(const char* key) {
        input->Inject(InputEvent::KeyDown(key));
        Frames(1);
        input->Inject(InputEvent::KeyUp(key));
        Frames(1);
    }
    void Hold(const char* key, float seconds) {
        input->Inject(InputEvent::KeyDown(key));
        engine->Advance(seconds);
        input->Inject(InputEvent::KeyUp(key));
        Frames(1);
    }
    FreeCamera* free = nullptr;
};

TEST_F(SpectatorTest, KeySwitchesBetweenFollowingAndFlying) {
    EXPECT_FALSE(free->Spectating());
    EXPECT_TRUE(orbit->Enabled());
    Vector3 behind = CameraAt();
    Hold("w", 0.5f);
    EXPECT_NEAR(Vector3::Distance(CameraAt(), behind), 0, 1e-3f) << "following: the keys do not fly the camera";

    Press("f");
    EXPECT_TRUE(free->Spectating());
    EXPECT_FALSE(orbit->Enabled());
    Hold("w", 0.5f);
    EXPECT_GT(Vector3::Distance(CameraAt(), behind), 3.0f) << "spectating: W flies the camera";
    EXPECT_EQ(Camera::Main(), camera) << "the one camera stays the main camera";

    Press("f");
    EXPECT_FALSE(free->Spectating());
    EXPECT_TRUE(orbit->Enabled());
    EXPECT_NEAR(Vector3::Distance(CameraAt(), behind), 0, 1e-2f) << "back behind the player";
}

TEST_F(SpectatorTest, WithoutAPlayerTheCameraFlies) {
    engine->DestroyNow(player);
    EXPECT_TRUE(free->Spectating());
    EXPECT_FALSE(free->SetSpectating(false));
    Vector3 at = CameraAt();
    Hold("w", 0.5f);
    EXPECT_GT(Vector3::Distance(CameraAt(), at), 2.0f);
}
}  // namespace

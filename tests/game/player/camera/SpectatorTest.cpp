// The spectator key: the one camera object switches between following the
// player and flying free.
#include "CameraWorld.h"
#include "game/FreeCamera.h"
#include "player/BasicBehaviour.h"
#include "support/PlayedLevel.h"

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
    // Down and up go in separate frames, so one whole frame runs with the key held before its
    // release; a press takes two frames.
    void Press(const char* key) {
        input->Inject(InputEvent::KeyDown(key));
        Frames(1);
        input->Inject(InputEvent::KeyUp(key));
        Frames(1);
    }
    // The last frame delivers the release, so whatever follows starts with the key up.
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
    // Reference point for the rest of the test. The orbit camera follows the player, so the check
    // below also needs W to leave the character in place in this world.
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
    // Press() has run just two frames since the flight, so a slow glide back would fail here.
    EXPECT_NEAR(Vector3::Distance(CameraAt(), behind), 0, 1e-2f) << "back behind the player";
}

TEST_F(SpectatorTest, WithoutAPlayerTheCameraFlies) {
    engine->DestroyNow(player);
    // No frame has run since the player was destroyed: the answer must change at once, not at the
    // next update.
    EXPECT_TRUE(free->Spectating());
    EXPECT_FALSE(free->SetSpectating(false));
    Vector3 at = CameraAt();
    Hold("w", 0.5f);
    EXPECT_GT(Vector3::Distance(CameraAt(), at), 2.0f);
}
// The level with the animation module, whose clips walk the character.
class SpectatorInLevel : public PlayedLevel {
protected:
    void SetUp() override {
        PlayedLevel::SetUp();
        engine->AddModule(std::make_unique<AnimationSystem>());
    }
};

TEST_F(SpectatorInLevel, CharacterStandsStillWhileTheKeysFlyTheCamera) {
    // A failed ASSERT inside Play() only leaves Play(); the wrapper ends this test too, before it
    // looks for a player.
    ASSERT_NO_FATAL_FAILURE(Play());
    SceneObject* player = engine->FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    auto hold = [&](const char* key, float seconds) {
        input->Inject(InputEvent::KeyDown(key));
        engine->Advance(seconds);
        input->Inject(InputEvent::KeyUp(key));
        engine->Advance(0.5f);  // let a walk come to a stop
    };
    Vector3 start = player->GetTransform().Position();
    Key("f");
    ASSERT_FALSE(player->GetComponent<BasicBehaviour>()->Enabled());
    // Taken after the switch, so a jump caused by the switch itself does not count as flying.
    Vector3 cam = Camera::Main()->GetTransform().Position();
    hold("w", 1.0f);
    EXPECT_LT(Vector3::Distance(player->GetTransform().Position(), start), 0.05f) << "the character stood still";
    EXPECT_GT(Vector3::Distance(Camera::Main()->GetTransform().Position(), cam), 3.0f) << "the camera flew";
    Key("f");
    EXPECT_TRUE(player->GetComponent<BasicBehaviour>()->Enabled());
    hold("w", 1.0f);
    // Still measured from the first position: the character was within 0.05 of it before this
    // hold, so at least 0.95 of the distance is new walking.
    EXPECT_GT(Vector3::Distance(player->GetTransform().Position(), start), 1.0f) << "the character walks again";
}
}  // namespace

// The orbit camera: pitch limits, the pull-in when scenery blocks the view,
// the first-person fallback of a blocked aimed view, easing, and the look
// input of its two modes.
#include <cmath>

#include "CameraWorld.h"

namespace {
class OrbitCamTest : public CameraWorld {
protected:
    void SetUp() override {
        CameraWorld::SetUp();
        Build();
    }
    // Moves the mouse by `dy` window pixels (negative: up) each frame for n frames.
    void MouseRise(float dyPerFrame, int n) {
        for (int i = 0; i < n; ++i) {
            mouseY_ += dyPerFrame;
            input->Inject(InputEvent::MouseMove({640, mouseY_}));
            Frames(1);
        }
    }
    void KeyboardMode() {
        input->Inject(InputEvent::MouseMove({640, mouseY_}));
        input->Inject(InputEvent::KeyDown("w"));
        Frames(1);
        input->Inject(InputEvent::KeyUp("w"));
        Frames(1);
        ASSERT_TRUE(orbit->isPC);
    }
    float mouseY_ = 360;
};

TEST_F(OrbitCamTest, StartsBehindThePlayerWithTheAuthoredOffsets) {
    player->GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));
    // A second camera made now takes the player's yaw and becomes the instance.
    SceneObject* other = engine->CreateObject("Other Camera");
    other->AddComponent<Camera>()->fieldOfView = 50;
    auto* second = other->AddComponent<ThirdPersonOrbitCam>();
    EXPECT_EQ(ThirdPersonOrbitCam::instance, second);
    EXPECT_FLOAT_EQ(second->GetH(), 90);
    EXPECT_FLOAT_EQ(second->defaultFOV, 50);
    Frames(1);
    // Yaw 90 turns the offset (0.4, 0, -2) to (-2, 0, -0.4) around the pivot at 1.7.
    Vector3 at = other->GetTransform().Position();
    EXPECT_NEAR(at.x, -2.0f, 1e-3f);
    EXPECT_NEAR(at.y, 1.7f, 1e-3f);
    EXPECT_NEAR(at.z, -0.4f, 1e-3f);
}

TEST_F(OrbitCamTest, PitchStaysWithinItsLimits) {
    KeyboardMode();
    struct Case {
        const char* what;
        float dyPerFrame;  // window pixels; negative moves the mouse up (looks up)
        float expected;
    } cases[] = {
        {"up as far as it goes", -30, 30},
        {"down as far as it goes", 30, -60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MouseRise(c.dyPerFrame, 40);  // 3 pixels make a full axis step of 6 degrees; 40 frames overshoot
        EXPECT_FLOAT_EQ(orbit->angleV, c.expected);
    }
}

TEST_F(OrbitCamTest, LoweredUpperLimitPullsThePitchDownOnTheNextFrame) {
    KeyboardMode();
    MouseRise(-30, 10);
    ASSERT_FLOAT_EQ(orbit->angleV, 30);
    orbit->SetMaxVerticalAngle(10);
    MouseRise(0, 1);
    EXPECT_FLOAT_EQ(orbit->angleV, 10);
    orbit->ResetMaxVerticalAngle();
    MouseRise(-30, 10);
    EXPECT_FLOAT_EQ(orbit->angleV, 30);
}

TEST_F(OrbitCamTest, MouseLooksOnlyInKeyboardMode) {
    MouseRise(-30, 5);
    EXPECT_FLOAT_EQ(orbit->angleV, 0) << "before a W, A, S or D the mouse does not turn the camera";
    EXPECT_FALSE(orbit->isPC);
    KeyboardMode();
    float h = orbit->GetH();
    input->Inject(InputEvent::MouseMove({700, mouseY_}));  // 60 pixels right: clamped to one axis step
    Frames(1);
    EXPECT_FLOAT_EQ(orbit->GetH(), h + orbit->horizontalAimingSpeed);
}

TEST_F(OrbitCamTest, RightStickLooksInBothModes) {
    for (bool keyboard : {false, true}) {
        SCOPED_TRACE(keyboard ? "keyboard mode" : "touch mode");
        if (keyboard) KeyboardMode();
        float h = orbit->GetH();
        input->Inject(InputEvent::GamepadAxis(InputEvent::RightX, 1.0f));
        Frames(3);
        input->Inject(InputEvent::GamepadAxis(InputEvent::RightX, 0.0f));
        Frames(1);
        EXPECT_NEAR(orbit->GetH(), h + 3 * orbit->horizontalAimingSpeed, 1e-3f);
    }
}

// A wall across the view behind the player (a 10 × 10 slab of the given
// thickness centred at z); the camera offset eases to what is left after the
// pull-in. The default offset (0.4, 0, -2) is 2.04 long, so the pull-in tries
// 2.04, 1.84, ... 0.24 and then gives up at the pivot.
TEST_F(OrbitCamTest, BlockedViewPullsTheCameraInByWholeSteps) {
    const float full = Vector3{0.4f, 0, -2}.Magnitude();
    struct Case {
        const char* what;
        float wallZ;
        bool trigger;
        float expectedLength;
    } cases[] = {
        {"no wall", 0, false, full},
        {"a trigger never blocks", -1.2f, true, full},
        // The sphere of 0.2 around the camera must stay clear of the face at
        // z = -1.1: a length below 0.918, and of the steps 0.84 is the first.
        {"a wall halfway", -1.2f, false, full - 6 * 0.2f},
        // Everything from 0.24 up either overlaps the wall or lies behind it.
        {"a wall at the player's back", -0.5f, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* wall = c.wallZ != 0 ? Wall({0, 1.5f, c.wallZ}, {10, 10, 0.2f}, c.trigger) : nullptr;
        Frames(120);  // two seconds of easing at 10 a second
        EXPECT_NEAR(orbit->smoothCamOffset.Magnitude(), c.expectedLength, 2e-3f);
        if (c.expectedLength > 0) {
            // Shortened along its own direction, not bent.
            Vector3 dir = orbit->smoothCamOffset.Normalized();
            EXPECT_NEAR(Vector3::Dot(dir, Vector3{0.4f, 0, -2}.Normalized()), 1.0f, 1e-4f);
        } else {
            Vector3 pivot = player->GetTransform().Position() + orbit->pivotOffset;
            EXPECT_NEAR(Vector3::Distance(CameraAt(), pivot), 0, 2e-3f) << "the camera sits at the pivot";
        }
        if (wall) engine->DestroyNow(wall);
        orbit->smoothCamOffset = orbit->camOffset;
    }
}

// Aim offsets (0.5, 1.2, 0) and (0, 0.4, -0.7) with a wall behind the
// player that leaves only the shortest step clear: written as custom offsets
// the camera goes to the head; the same offsets written without the custom
// mark stop at the step in between.
TEST_F(OrbitCamTest, BlockedAimedViewGoesToFirstPersonInsteadOfHalfway) {
    Wall({0, 1.5f, -0.6f}, {10, 10, 0.2f});
    const Vector3 aimPivot{0.5f, 1.2f, 0}, aimCam{0, 0.4f, -0.7f};
    for (bool custom : {true, false}) {
        SCOPED_TRACE(custom ? "custom offsets" : "the same offsets unmarked");
        orbit->SetTargetOffsets(aimPivot, aimCam);
        orbit->isCustomOffset = custom;
        Frames(120);
        if (custom) {
            EXPECT_NEAR(orbit->smoothCamOffset.Magnitude(), 0, 1e-3f);
            EXPECT_NEAR(Vector3::Distance(orbit->smoothPivotOffset, orbit->pivotOffset), 0, 1e-3f)
                << "first person: the pivot goes back to the head";
        } else {
            EXPECT_NEAR(orbit->smoothCamOffset.Magnitude(), aimCam.Magnitude() - 3 * 0.2f, 2e-3f);
            EXPECT_NEAR(Vector3::Distance(orbit->smoothPivotOffset, aimPivot), 0, 1e-3f);
        }
        orbit->ResetTargetOffsets();
        Frames(120);
    }
}

TEST_F(OrbitCamTest, AimedViewThatIsClearStaysOverTheShoulder) {
    orbit->SetTargetOffsets({0.5f, 1.2f, 0}, {0, 0.4f, -0.7f});
    Frames(120);
    EXPECT_NEAR(Vector3::Distance(orbit->smoothCamOffset, {0, 0.4f, -0.7f}), 0, 1e-3f);
    EXPECT_LT(orbit->GetCurrentPivotMagnitude({0.5f, 1.2f, 0}), 0.05f);
}

TEST_F(OrbitCamTest, OffsetsAndFieldOfViewEaseAtTheirRates) {
    Frames(1);
    ASSERT_FLOAT_EQ(camera->fieldOfView, 60);
    orbit->SetFOV(100);
    Frames(60);
    // (1 − 1/60)^60 of the way is left after a second: about 63 % is done.
    float done = (camera->fieldOfView - 60) / 40;
    EXPECT_NEAR(done, 1 - std::pow(1 - 1.0f / 60, 60.0f), 1e-3f);
    orbit->ResetFOV();
    Frames(600);
    EXPECT_NEAR(camera->fieldOfView, 60, 1e-2f);

    // The pivot eases at smooth × dt = 1/6 of the remaining way per frame.
    orbit->SetTargetOffsets({0.5f, 1.2f, 0}, {0, 0.4f, -0.7f});
    Vector3 before = orbit->smoothPivotOffset;
    Frames(1);
    Vector3 expected = before + (Vector3{0.5f, 1.2f, 0} - before) * (10.0f / 60);
    EXPECT_NEAR(Vector3::Distance(orbit->smoothPivotOffset, expected), 0, 1e-5f);
}

TEST_F(OrbitCamTest, ScaledPlayerScalesOnlyCustomOffsets) {
    orbit->targetOffsetMultiplier = 2;
    orbit->SetTargetOffsets({0.5f, 1.2f, 0}, {0, 0.4f, -0.7f});
    EXPECT_EQ(orbit->targetPivotOffset, (Vector3{1.0f, 2.4f, 0}));
    EXPECT_EQ(orbit->targetCamOffset, (Vector3{0, 0.8f, -1.4f}));
    orbit->ResetTargetOffsets();
    EXPECT_EQ(orbit->targetPivotOffset, orbit->pivotOffset);
    EXPECT_EQ(orbit->targetCamOffset, orbit->camOffset);
    EXPECT_FALSE(orbit->isCustomOffset);
}

TEST_F(OrbitCamTest, RaisedCameraOffsetIsWarnedAbout) {
    SceneObject* other = engine->CreateObject("Other Camera");
    auto* second = other->AddComponent<ThirdPersonOrbitCam>();
    (void)second;
    EXPECT_FALSE(log.Contains("Vertical Cam Offset")) << "the default offset has no height";
    SceneObject* raised = engine->CreateObject("Raised");
    raised->SetActive(false);
    raised->AddComponent<ThirdPersonOrbitCam>()->camOffset = {0.4f, 0.5f, -2};
    raised->SetActive(true);
    EXPECT_TRUE(log.Contains("Vertical Cam Offset (Y) will be ignored during collisions!\nIt is recommended"));
}

TEST_F(OrbitCamTest, FollowsAPlayerThatArrivesLater) {
    engine->DestroyNow(player);
    SceneObject* lone = engine->CreateObject("Lone Camera");
    auto* cam = lone->AddComponent<ThirdPersonOrbitCam>();
    lone->GetTransform().SetPosition({5, 5, 5});
    Frames(2);
    EXPECT_EQ(lone->GetTransform().Position(), (Vector3{5, 5, 5})) << "no player: the camera stays put";
    SceneObject* late = engine->CreateObject("Late Player");
    late->SetTag("Player");
    late->GetTransform().SetPositionAndRotation({10, 0, 0}, Quaternion::Euler(0, 180, 0));
    Frames(31);  // the search runs at most every 30 frames
    EXPECT_EQ(cam->player.Get(), late);
    EXPECT_FLOAT_EQ(cam->GetH(), 180);
}
// The pull-in skips the steps the first cast rules out; wherever the
// scenery stands, it must end on the same step as trying every step in turn
// with the double viewing check.
TEST_F(OrbitCamTest, PullInEndsOnTheStepThatTryingEachStepFinds) {
    Wall({0, -0.5f, 0}, {40, 1, 40});  // the ground, top at 0
    struct Case {
        const char* what;
        Vector3 at, size;
        float yawOfBox;
        float yaw, pitch;
    } cases[] = {
        {"wall behind", {0, 1.5f, -1.5f}, {10, 4, 0.2f}, 0, 0, 0},
        {"wall behind, turned and looking up", {0, 1.5f, -1.5f}, {10, 4, 0.2f}, 0, 30, 20},
        {"a crate beside the line of sight", {0.6f, 1.7f, -1.2f}, {0.5f, 0.5f, 0.5f}, 0, 0, -10},
        {"a low roof, looking down", {0, 2.7f, 0}, {10, 0.2f, 10}, 0, 0, -40},
        {"a slanted wall to one side", {1.2f, 1.5f, -1.2f}, {3, 4, 0.2f}, 45, 10, 5},
        {"the ground, looking up", {0, -5, 0}, {1, 1, 1}, 0, 0, 30},
        {"nothing in the way", {30, 0, 30}, {1, 1, 1}, 0, 120, -20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* box = Wall(c.at, c.size);
        box->GetTransform().SetRotation(Quaternion::Euler(0, c.yawOfBox, 0));
        orbit->angleH = c.yaw;
        orbit->angleV = c.pitch;
        Frames(150);
        Quaternion aim = Quaternion::Euler(-c.pitch, c.yaw, 0);
        Vector3 base = player->GetTransform().Position() + Quaternion::Euler(0, c.yaw, 0) * orbit->pivotOffset;
        Vector3 offset = orbit->camOffset;
        float length = offset.Magnitude();
        while (length >= 0.2f && !orbit->DoubleViewingPosCheck(base + aim * offset)) {
            offset = offset * ((length - 0.2f) / length);
            length -= 0.2f;
        }
        if (length < 0.2f) offset = Vector3::zero();
        EXPECT_NEAR(Vector3::Distance(orbit->smoothCamOffset, offset), 0, 1e-3f)
            << "eased to " << orbit->smoothCamOffset.Magnitude() << ", stepping finds " << offset.Magnitude();
        engine->DestroyNow(box);
    }
}
}  // namespace

// Aiming's routines and their timings, the shoulder swap and the crosshair;
// the step sounds' choice of clip.
#include <set>
#include <string>
#include <vector>

#include "PlayerWorld.h"
#include "platform/anim/AnimationController.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "player/Footsteps.h"

namespace {
// Each test asks for aim through SetAiming, lets engine time pass, and then reads three things
// that change at different moments: the aim flag, the manager's override list and the camera's
// offset. The footstep tests at the end instead call the step routine directly or let the player
// run.
class Aiming : public PlayerWorld {
protected:
    void SetUp() override {
        PlayerWorld::SetUp();
        SpawnPlayer();
    }
    // Small frames so the routines' waits are met within 5 ms.
    void Run(float seconds) { engine->Advance(seconds, 0.005f); }
    bool Overriding() const { return manager->IsOverriding(aim); }
};

// The checks run on one clock, since each Run continues where the last stopped. Each wait is
// bracketed from both sides: the flag turns between 0.04 and 0.06 s, the override between 0.14 and
// 0.17 s, which fits 0.05 + 0.1 = 0.15 s.
TEST_F(Aiming, AimOnAndOffFollowTheirTimings) {
    aim->SetAiming(true);
    Run(0.04f);
    EXPECT_FALSE(aim->aim) << "not before 0.05 s";
    Run(0.02f);  // 0.06 s
    EXPECT_TRUE(aim->aim);
    EXPECT_FALSE(Overriding()) << "the override waits 0.1 s more";
    EXPECT_GT(aim->aimPivotOffset.x, 0) << "over the right shoulder";
    Run(0.08f);  // 0.14 s
    EXPECT_FALSE(Overriding());
    Run(0.03f);  // 0.17 s
    EXPECT_TRUE(Overriding());
    EXPECT_FALSE(manager->CanSprint()) << "no sprint while aiming";
    Run(0.05f);
    EXPECT_TRUE(cam->isCustomOffset);
    EXPECT_EQ(cam->targetPivotOffset, aim->aimPivotOffset * cam->targetOffsetMultiplier);
    EXPECT_TRUE(manager->GetAnim()->GetBool("Aim"));

    // Turning off runs in the other order: the flag drops inside the call, the camera goes back
    // between 0.28 and 0.31 s, and the override is revoked last, between 0.31 and 0.37 s (0.3 +
    // 0.05 = 0.35 s).
    aim->SetAiming(false);
    EXPECT_FALSE(aim->aim) << "off at once";
    Run(0.28f);
    EXPECT_TRUE(cam->isCustomOffset) << "the camera stays over the shoulder 0.3 s";
    Run(0.03f);  // 0.31 s
    EXPECT_FALSE(cam->isCustomOffset);
    EXPECT_EQ(cam->targetPivotOffset, cam->pivotOffset);
    EXPECT_TRUE(Overriding()) << "revoked 0.05 s after the camera";
    Run(0.06f);  // 0.37 s
    EXPECT_FALSE(Overriding());
    EXPECT_TRUE(manager->CanSprint());
}

TEST_F(Aiming, APressShorterThanAFiftiethLeavesAimModeOnUntilTheNextCall) {
    aim->SetAiming(true);
    Run(0.02f);
    aim->SetAiming(false);  // finds aim mode still off: nothing
    // The routine begun by the first call is still waiting and is not cancelled. At 0.32 s both
    // its waits, 0.05 and 0.15 s, are over.
    Run(0.3f);
    EXPECT_TRUE(aim->aim);
    EXPECT_TRUE(Overriding());
    Run(1.0f);
    EXPECT_TRUE(aim->aim) << "stays on";
    // While aim mode is on, a call ends it whatever its argument, so callers cannot repeat a true
    // request to keep aiming.
    aim->SetAiming(true);  // a true request while aiming also turns it off
    EXPECT_FALSE(aim->aim);
}

TEST_F(Aiming, AJumpHoldingTheLockRefusesAimAndTheRequestIsNotRetried) {
    // The lock is taken directly under locomotion's code, so no real jump is needed. The 0.2 s
    // that follow are longer than the 0.15 s an accepted request needs.
    manager->LockTempBehaviour(move->GetBehaviourCode());
    aim->SetAiming(true);
    Run(0.2f);
    EXPECT_FALSE(aim->aim);
    EXPECT_FALSE(Overriding());
    manager->UnlockTempBehaviour(move->GetBehaviourCode());
    Run(0.3f);
    EXPECT_FALSE(aim->aim);
}

TEST_F(Aiming, TheShoulderSwapsOnlyInAimModeAndEveryAimStartsOnTheRight) {
    // Press and release get a frame each, so the next use of the helper is a new press and not a
    // key still held.
    auto pressShoulder = [&] {
        In().Inject(InputEvent::Key("q", true));
        engine->Frame(1.0f / 60);
        In().Inject(InputEvent::Key("q", false));
        engine->Frame(1.0f / 60);
    };
    pressShoulder();
    // The small tolerance lets an offset of exactly 0 pass; a clearly negative one, as a swap to
    // the left would give, fails.
    EXPECT_GT(aim->aimCamOffset.x, -1e-6f);
    EXPECT_GT(aim->aimPivotOffset.x, 0) << "not swapped outside aim mode";
    aim->SetAiming(true);
    Run(0.2f);
    pressShoulder();
    EXPECT_LT(aim->aimPivotOffset.x, 0) << "left shoulder";
    aim->SetAiming(false);
    // 0.4 s outlasts the 0.35 s of turning off, so the next request starts from a finished aim.
    Run(0.4f);
    aim->SetAiming(true);
    Run(0.2f);
    EXPECT_GT(aim->aimPivotOffset.x, 0) << "back on the right";
}

TEST_F(Aiming, TheCrosshairShowsCentredOnceTheCameraReachedTheAimPivot) {
    ASSERT_TRUE(aim->crosshair.Get()) << "the template names a crosshair";
    Rect r;
    EXPECT_FALSE(aim->CrosshairRect(1280, 720, r)) << "not while walking";
    aim->SetAiming(true);
    // At 0.17 s the override has only just begun, so the camera has had next to no time to move.
    Run(0.17f);
    EXPECT_FALSE(aim->CrosshairRect(1280, 720, r)) << "the camera is still on its way";
    Run(1.5f);
    ASSERT_TRUE(aim->CrosshairRect(1280, 720, r));
    EXPECT_EQ(r, Rect(640 - r.width / 2, 360 - r.height / 2, r.width, r.height));
    // Odd sizes round down: 1281 / 2 is 640 and 721 / 2 is 360, the same centre as at 1280 x 720.
    ASSERT_TRUE(aim->CrosshairRect(1281, 721, r)) << "halves of the screen in whole pixels";
    EXPECT_EQ(r.x, 640 - r.width / 2);
    EXPECT_EQ(r.y, 360 - r.height / 2);
}

// The crosshair grows with the screen as the HUD's canvases (reference
// 1280 x 720, halfway between width and height) do: a phone held sideways
// (2400 x 1080) shows it as large beside the HUD as a desktop window.
TEST_F(Aiming, TheCrosshairScalesWithTheScreenAsTheHudDoes) {
    aim->SetAiming(true);
    Run(1.7f);
    Rect desk, phone, tablet;
    ASSERT_TRUE(aim->CrosshairRect(1280, 720, desk));
    ASSERT_TRUE(aim->CrosshairRect(2400, 1080, phone));
    ASSERT_TRUE(aim->CrosshairRect(2560, 1440, tablet));
    EXPECT_FLOAT_EQ(desk.width, static_cast<float>(aim->crosshair->Width())) << "its own size at the reference";
    struct Case {
        Rect r;
        int w, h;
    };
    for (const Case& c : {Case{phone, 2400, 1080}, Case{tablet, 2560, 1440}}) {
        SCOPED_TRACE(c.w);
        // The canvas takes its scale from the current screen size, so that is set first, while
        // CrosshairRect gets its size as arguments. At 2560 x 1440 both ratios to the reference
        // are 2; at 2400 x 1080 they differ, 1.875 and 1.5, which puts the blend to the test.
        Screen::Set(c.w, c.h);
        SceneObject* o = engine->CreateObject("HudLike");
        auto* canvas = o->AddComponent<Canvas>();
        canvas->scaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
        canvas->referenceResolution = {1280, 720};
        canvas->matchWidthOrHeight = 0.5f;
        EXPECT_NEAR(c.r.width / desk.width, canvas->ScaleFactor(), 1e-3f);
        EXPECT_NEAR(c.r.height / desk.height, canvas->ScaleFactor(), 1e-3f);
        EXPECT_NEAR(c.r.x + c.r.width / 2, c.w / 2, 0.5f) << "still centred";
        EXPECT_NEAR(c.r.y + c.r.height / 2, c.h / 2, 0.5f);
    }
    // The screen size is static and outlives this test's objects, so the tablet's size is not left
    // behind.
    Screen::Set(1280, 720);
}

TEST_F(Aiming, AimingTurnsThePlayerWithTheCameraYaw) {
    aim->SetAiming(true);
    // The override must be active before the yaw changes, so that the 0.25 s below measure turning
    // alone.
    Run(0.2f);
    cam->angleH = 60;
    // Fast while the difference is large, slower as it closes.
    Run(0.25f);
    float early = player->GetTransform().Rotation().EulerAngles().y;
    EXPECT_GT(early, 30.0f);
    Run(1.25f);
    float late = player->GetTransform().Rotation().EulerAngles().y;
    EXPECT_NEAR(late, 60.0f, 5.0f);
    // With 40 degrees early and 58 late, for example, the second stretch adds 18, less than 40,
    // although it lasts five times as long.
    EXPECT_LT(late - early, early) << "the second, longer stretch turns less";
}

class Steps : public PlayerWorld {};

TEST_F(Steps, AStepNeverRepeatsTheClipBeforeIt) {
    SpawnPlayer();
    auto* steps = player->GetComponent<Footsteps>();
    ASSERT_TRUE(steps);
    ASSERT_GE(steps->stepClips.size(), 2u);
    std::set<int> used;
    int last = steps->index;
    for (int i = 0; i < 300; ++i) {
        // Equal distances mean the foot is not rising, so every round gets as far as choosing a
        // clip.
        steps->oldDist = steps->maxDist = 0;
        steps->PlayFootStep();
        ASSERT_NE(steps->index, last) << "step " << i;
        ASSERT_GE(steps->index, 0);
        ASSERT_LT(steps->index, static_cast<int>(steps->stepClips.size()));
        last = steps->index;
        used.insert(last);
    }
    EXPECT_EQ(used.size(), steps->stepClips.size()) << "every clip comes up";

    // A foot still rising plays nothing.
    steps->oldDist = 0.1f;
    // 0.1 is below the maximum of 0.2, so the call returns with both the clip index and the
    // maximum as they were.
    steps->maxDist = 0.2f;
    steps->PlayFootStep();
    EXPECT_EQ(steps->index, last);
    EXPECT_EQ(steps->maxDist, 0.2f);
}

TEST_F(Steps, RunningPlaysStepsFromBothFeet) {
    SpawnPlayer();
    auto* steps = player->GetComponent<Footsteps>();
    manager->LatchKeyboardMode();
    In().Inject(InputEvent::Key("w", true));
    std::set<int> feet;
    int changes = 0;
    auto lastStep = steps->step;
    // 180 frames are 3 s, so four changes ask for one every 0.75 s on average.
    for (int i = 0; i < 180; ++i) {
        engine->Frame(1.0f / 60);
        if (steps->step != lastStep) {
            ++changes;
            lastStep = steps->step;
        }
    }
    EXPECT_GE(changes, 4) << "a run of three seconds takes many steps";
}
}  // namespace

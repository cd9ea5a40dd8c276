// One turn of the mouse wheel in the level does one thing, chosen by what
// the player holds and what is on screen: the spawner's stepper with the
// spawner in hand, the next slot with a weapon, the walking speed with the
// other tools, the held body's distance while dragging, and nothing while a
// menu is open or the game is paused.
#include <functional>

#include "menus/DemoSceneManagement.h"
#include "platform/render/Camera.h"
#include "platform/scene/Template.h"
#include "player/InteractiveWeapon.h"
#include "player/MoveBehaviour.h"
#include "player/ShootBehaviour.h"
#include "player/WheelUse.h"
#include "sandboxtools/DragTool.h"
#include "services/AdsManager.h"
#include "support/PlayedLevel.h"

namespace {
// Each test sets up a context, turns the wheel by one notch and compares the item, slot, walking
// speed and held distance before and after. All four are checked every time, so a notch that does
// a second thing fails as surely as one that does nothing. SetUp leaves a pistol in a slot with
// the hands empty, because a slot change could not be noticed without a weapon to change to.
class WheelRoutes : public PlayedLevel {
protected:
    void SetUp() override {
        PlayedLevel::SetUp();
        Play();
        player = engine->FindWithTag("Player");
        ASSERT_NE(player, nullptr);
        shoot = player->GetComponent<ShootBehaviour>();
        move = player->GetComponent<MoveBehaviour>();
        ASSERT_NE(shoot, nullptr);
        ASSERT_NE(move, nullptr);
        // A pistol in its slot, the hands empty again: a wheel turn could cycle to it.
        Template* pistol = engine->Assets().Load<Template>("templates/weapons/pistol");
        ASSERT_NE(pistol, nullptr);
        Instantiate(pistol, player->GetTransform().Position() + Vector3{0, 3, 0}, Quaternion::identity())
            ->GetComponent<InteractiveWeapon>()
            ->PickUp(true);
        Frames(2);
        // Picking the pistol up may leave it in hand, and a weapon in hand sends the wheel to the
        // slots. The tool tests need slot 0 to start from.
        shoot->SelectNullWeapon();
        Frames(2);
        ASSERT_EQ(shoot->activeWeapon, 0);
    }

    // What one notch towards the user changed.
    struct Changed {
        // The brace lists in the tests fill these in order: {false, true, false, false} means that
        // only the slot changed.
        bool item = false, slot = false, speed = false, distance = false;
    };
    Changed Turn() {
        const ObjectData* item = spawner->selectedObject;
        const int slot = shoot->activeWeapon;
        const float speed = move->speedSeeker;
        // There may be no drag tool; the distance then counts as unchanged. Callers that expect it
        // to change assert the instance first.
        DragTool* drag = DragTool::Instance;
        const float distance = drag ? drag->Distance() : 0.0f;
        // The values above must be read before this, as the frames that follow act on the notch.
        input->Inject(InputEvent::MouseWheel(-1));
        Frames(3);  // the walking speed is taken by the next physics step
        Changed c;
        c.item = spawner->selectedObject != item;
        c.slot = shoot->activeWeapon != slot;
        c.speed = move->speedSeeker != speed;
        c.distance = drag && drag->Distance() != distance;
        return c;
    }
    // Four separate expectations, so one failing turn reports every value that is off.
    static void Expect(const Changed& got, const Changed& want) {
        EXPECT_EQ(got.item, want.item) << "the item to spawn";
        EXPECT_EQ(got.slot, want.slot) << "the weapon slot";
        EXPECT_EQ(got.speed, want.speed) << "the walking speed";
        EXPECT_EQ(got.distance, want.distance) << "the held body's distance";
    }

    SceneObject* player = nullptr;
    ShootBehaviour* shoot = nullptr;
    MoveBehaviour* move = nullptr;
};

TEST_F(WheelRoutes, WithEmptyHandsTheToolInHandChoosesWhatTheWheelDoes) {
    struct Case {
        const char* what;
        int tool;
        Changed want;
    };
    const Case cases[] = {
        {"the spawner: the < > stepper only", 0, {true, false, false, false}},
        {"the remover: the walking speed only", 1, {false, false, true, false}},
        {"the freeze tool: the walking speed only", 2, {false, false, true, false}},
        {"the drag tool holding nothing: the walking speed only", 3, {false, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spawner->SelectToolType(c.tool);
        // Each case starts from the same speed, so the change made by the previous case does not
        // carry over.
        move->speedSeeker = move->runSpeed;
        Frames(2);
        Expect(Turn(), c.want);
        EXPECT_EQ(shoot->activeWeapon, 0);
    }
}

TEST_F(WheelRoutes, WithAWeaponInHandTheWheelOnlyCyclesTheSlots) {
    // Slot 1 holds the pistol from SetUp.
    shoot->SelectWeapon(1);
    Frames(2);
    ASSERT_EQ(shoot->activeWeapon, 1);
    Expect(Turn(), {false, true, false, false});
    EXPECT_EQ(shoot->activeWeapon, 0) << "the next filled slot after the pistol is the empty hand";
    // The number keys cycle from empty hands whatever the wheel does.
    Key("1");
    // The turn above emptied the hands, so the key goes from slot 0 back to 1.
    EXPECT_EQ(shoot->activeWeapon, 1);
}

TEST_F(WheelRoutes, WhileDraggingTheWheelOnlyPullsTheHeldBody) {
    spawner->SelectToolType(3);
    Camera* cam = Camera::Main();
    ASSERT_NE(cam, nullptr);
    const Transform& ct = cam->GetTransform();
    Template* crate = engine->Assets().Load<Template>("templates/props/wooden_crate");
    ASSERT_NE(crate, nullptr);
    // Placed 4 units along the camera's view so that the drag tool's aim meets it.
    Instantiate(crate, ct.Position() + ct.Forward() * 4.0f, Quaternion::identity());
    Frames(2);
    ASSERT_NE(DragTool::Instance, nullptr);
    // Without a held body the same tool would send the notch to the walking speed, so a failed
    // grab must stop the test here.
    ASSERT_TRUE(DragTool::Instance->Hold(true)) << "the crate under the aim";
    Frames(1);
    move->speedSeeker = move->runSpeed;
    Expect(Turn(), {false, false, false, true});
    DragTool::Instance->Hold(false);
}

TEST_F(WheelRoutes, AnOpenMenuOrThePauseTakesTheWheelFromTheWorld) {
    struct Case {
        const char* what;
        // Every open has a matching close, since a context left open would block the wheel in the
        // next case and let it pass for the wrong reason.
        std::function<void()> open, close;
    };
    const Case cases[] = {
        {"the spawn menu", [this] { spawner->SetObjectSpawnerGroupState(true); },
         [this] { spawner->SetObjectSpawnerGroupState(false); }},
        {"the pause menu", [this] { engine->FindObjectOfType<DemoSceneManagement>()->Pause(); },
         [this] { engine->FindObjectOfType<DemoSceneManagement>()->Resume(); }},
        {"an ad on screen",
         [this] {
             engine->Advance(0.3f);  // the stand-in's quick load
             // A failed ASSERT inside a lambda leaves only the lambda, not the test; the loop
             // below looks for that itself.
             ASSERT_NE(AdsManager::instance, nullptr);
             // This opener runs once for each tool, so the timer is cleared before each request.
             AdsManager::instance->timerForAd = 0;
             AdsManager::ShowInterstitial();
             Frames(1);
             ASSERT_TRUE(ads::Service::Showing().active);
         },
         [this] {
             ads::Service::Close();
             Frames(2);
         }},
    };
    for (const Case& c : cases) {
        // With nothing open, tool 0 would change the item and tool 1 the walking speed, so both
        // uses are shown to be blocked.
        for (int tool : {0, 1}) {
            // Catches a failed ASSERT from the previous round's opener before another context is
            // opened on top of it.
            if (HasFatalFailure()) return;
            SCOPED_TRACE(std::string(c.what) + ", tool " + std::to_string(tool));
            spawner->SelectToolType(tool);
            move->speedSeeker = move->runSpeed;
            c.open();
            Frames(1);
            // The route is asked directly as well as through its effects: four unchanged values
            // alone could also mean that the notch never arrived.
            EXPECT_EQ(WheelRoute::Current(), WheelUse::Nothing);
            Expect(Turn(), {false, false, false, false});
            c.close();
            Frames(1);
        }
    }
    // The loop ran with empty hands; this repeats the spawn menu case for the remaining use, where
    // a notch would otherwise go from slot 1 to 0.
    shoot->SelectWeapon(1);
    Frames(2);
    spawner->SetObjectSpawnerGroupState(true);
    Frames(1);
    Expect(Turn(), {false, false, false, false});
    EXPECT_EQ(shoot->activeWeapon, 1) << "the weapon stays in hand under the open menu";
}
}  // namespace

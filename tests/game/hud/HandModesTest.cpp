// The level's hand as a player meets it: the touch buttons of each mode
// (FIRE and DROP with a weapon, USE with empty hands), and the hand put away
// at the player's death (no preview, no weapon strip, no tool controls, no
// on-screen stick and buttons) until the reloaded level brings it back.
#include "health/PlayerHealth.h"
#include "hud/WeaponHUD.h"
#include "platform/scene/Template.h"
#include "player/InteractiveWeapon.h"
#include "player/ShootBehaviour.h"
#include "support/PlayedLevel.h"

namespace {
class HandModes : public PlayedLevel {
protected:
    void SetUp() override {
        PlayedLevel::SetUp();
        Play();
        player = engine->FindWithTag("Player");
        ASSERT_NE(player, nullptr);
        shoot = player->GetComponent<ShootBehaviour>();
        ASSERT_NE(shoot, nullptr);
    }
    SceneObject* At(std::string_view path) {
        SceneObject* o = engine->Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    // A pistol copy put straight into the player's hands, as a weapon chosen in the menu is.
    void TakePistol() {
        Template* pistol = engine->Assets().Load<Template>("templates/weapons/pistol");
        ASSERT_NE(pistol, nullptr);
        SceneObject* copy = Instantiate(pistol, player->GetTransform().Position() + Vector3{0, 3, 0},
                                        Quaternion::identity());
        copy->GetComponent<InteractiveWeapon>()->PickUp(true);
        Frames(2);
        ASSERT_EQ(shoot->activeWeapon, 1);
    }
    // The preview copies in the scene (live or on their way out).
    int PreviewCopies() {
        int n = 0;
        for (int i = 0; i < engine->ActiveScene().RootCount(); ++i) {
            SceneObject* o = engine->ActiveScene().Root(i);
            if (o->IsDestroying()) continue;
            if (o == ObjectSpawner::Instance->previewObject.Get() ||
                (o->GetComponent<ObjectForSpawn>() && o->Layer() == ObjectForSpawn::kPreviewLayer))
                ++n;
        }
        return n;
    }
    SceneObject* player = nullptr;
    ShootBehaviour* shoot = nullptr;
};

TEST_F(HandModes, EachModeShowsOnlyItsOwnTouchButtons) {
    struct Expect {
        const char* when;
        bool fire, drop, use;
    };
    auto check = [&](const Expect& e) {
        SCOPED_TRACE(e.when);
        EXPECT_EQ(At("TouchControls/Controls/FireButton")->ActiveSelf(), e.fire);
        EXPECT_EQ(At("TouchControls/Controls/DropButton")->ActiveSelf(), e.drop);
        EXPECT_EQ(At("TouchControls/Controls/UseButton")->ActiveSelf(), e.use);
        EXPECT_TRUE(At("TouchControls/Controls/JumpButton")->ActiveSelf()) << "jumping is for both hands";
        EXPECT_TRUE(At("TouchControls/Controls/AimButton")->ActiveSelf());
    };
    check({"empty hands at the start", false, false, true});
    TakePistol();
    check({"a pistol in hand", true, true, false});
    shoot->SelectNullWeapon();
    Frames(2);
    check({"back to empty hands", false, false, true});
    shoot->SelectWeapon(1);
    Frames(2);
    ASSERT_EQ(shoot->activeWeapon, 1);
    shoot->DropActiveWeapon();
    Frames(2);
    check({"the weapon dropped", false, false, true});
}

TEST_F(HandModes, DeathPutsTheHandAwayUntilTheLevelReloads) {
    ASSERT_TRUE(spawner->isPreviewing);
    ASSERT_EQ(PreviewCopies(), 1);
    auto* health = player->GetComponent<PlayerHealth>();
    ASSERT_NE(health, nullptr);
    ObjectSpawner* before = spawner;
    health->TakeDamage(player->GetTransform().Position(), Vector3::down(), 1000, nullptr, nullptr);
    ASSERT_TRUE(health->IsKilled());
    Frames(2);
    EXPECT_FALSE(spawner->isPreviewing);
    EXPECT_EQ(PreviewCopies(), 0) << "the see-through copy goes with the death";
    EXPECT_FALSE(At("GameController/GeneralUI")->ActiveInHierarchy()) << "the weapon strip goes";
    EXPECT_FALSE(At("ScreenHUD/SpawnButton")->ActiveInHierarchy());
    EXPECT_FALSE(At("ScreenHUD/InfoHUD")->ActiveInHierarchy());
    EXPECT_FALSE(WeaponHUD::IsTool) << "the tools' aim lets go";
    EXPECT_FALSE(At("TouchControls/Controls")->ActiveSelf()) << "the stick and the buttons go too";

    // Nothing brings it back during the fade: a new choice, a tool change, the wheel.
    spawner->SelectItemToSpawn(spawner->propsObjects[1].Get(), true);
    spawner->SelectToolType(0);
    input->Inject(InputEvent::MouseWheel(1));
    Frames(2);
    EXPECT_EQ(PreviewCopies(), 0);
    EXPECT_FALSE(spawner->isPreviewing);

    // The fade closes and the level starts again with its hand in place.
    for (int n = 0; n < 900 && ObjectSpawner::Instance == before; ++n) Frames(1);
    ASSERT_NE(ObjectSpawner::Instance, before) << "the level reloaded";
    Frames(30);
    spawner = ObjectSpawner::Instance;
    EXPECT_TRUE(spawner->isPreviewing);
    EXPECT_EQ(PreviewCopies(), 1);
    EXPECT_TRUE(At("GameController/GeneralUI")->ActiveInHierarchy());
    EXPECT_TRUE(At("ScreenHUD/SpawnButton")->ActiveInHierarchy());
    EXPECT_TRUE(WeaponHUD::IsTool);
    EXPECT_TRUE(At("TouchControls/Controls")->ActiveSelf());
}

TEST_F(HandModes, AWeaponInHandAtDeathLeavesNoFireOrDropButtonBehind) {
    TakePistol();
    ASSERT_TRUE(At("TouchControls/Controls/FireButton")->ActiveSelf());
    player->GetComponent<PlayerHealth>()->Kill();
    Frames(2);
    EXPECT_FALSE(At("TouchControls/Controls/FireButton")->ActiveSelf());
    EXPECT_FALSE(At("TouchControls/Controls/DropButton")->ActiveSelf());
    EXPECT_FALSE(At("TouchControls/Controls/UseButton")->ActiveSelf());
    EXPECT_FALSE(At("GameController/GeneralUI")->ActiveInHierarchy());
    EXPECT_EQ(PreviewCopies(), 0);
}
}  // namespace

// The weapon HUD as the level authors it: wiring, the prompt where weapons
// look for it, the strip's place on phone and desktop screens, and the
// spawn-frozen switch.
#include "hud/PickUpHUD.h"
#include "hud/ToggleButton.h"
#include "hud/WeaponHUD.h"
#include "hud/WeaponHUDItem.h"
#include "platform/render/Screen.h"
#include "platform/scene/Template.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "player/ShootBehaviour.h"
#include "support/PlayedLevel.h"

namespace {
// Plays the real level and checks that the HUD, the pick-up prompt and the spawn-frozen switch are
// wired to the player and the spawner, laid out clear of the other controls, and working together
// when a weapon is taken and put away. SetUp starts the level before looking up the HUD, since the
// objects exist only once it is loaded. The tests find objects by tag or by path, so renaming or
// moving one in the level breaks them. Input goes in as mouse or finger events, and frames must
// pass before the result is read.
class LevelHud : public PlayedLevel {
protected:
    void SetUp() override {
        PlayedLevel::SetUp();
        Play();
        hud = engine->FindObjectOfType<WeaponHUD>();
        ASSERT_NE(hud, nullptr);
    }
    // A missing path is reported as a failure, but the test goes on and gets null back, so callers
    // that can't do without the object need their own check.
    SceneObject* At(std::string_view path) {
        SceneObject* o = engine->Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    // The comparisons are strict, so rectangles that only touch don't overlap: with one spanning x
    // 0 to 120 and the next starting at 120, 120 < 120 is false.
    static bool Overlap(const Rect& a, const Rect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    }
    WeaponHUD* hud = nullptr;
};

TEST_F(LevelHud, TheHudMirrorsThePlayersInventoryIntoThreeSlotsInSlotOrder) {
    SceneObject* player = engine->FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(hud->shootBehaviour.Get(), player->GetComponent<ShootBehaviour>());
    EXPECT_EQ(hud->objectSpawner.Get(), spawner);
    ASSERT_EQ(hud->weaponItemsHUD.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        WeaponHUDItem* item = hud->weaponItemsHUD[i].Get();
        ASSERT_NE(item, nullptr) << i;
        EXPECT_EQ(item->Slot(), i) << "the widget's place is its slot";
        EXPECT_NE(item->image.Get(), nullptr);
        EXPECT_NE(item->backImage.Get(), nullptr);
        EXPECT_NE(item->bulletCount.Get(), nullptr);
        // The level starts with no weapons, so the widgets of slots 1 and 2 are hidden while the
        // hand's slot stays.
        EXPECT_EQ(item->Owner().ActiveSelf(), i == 0) << "empty hands: only the hand's slot";
    }
    EXPECT_NE(hud->weaponItemsHUD[0]->image->texture.Get(), nullptr) << "the hand's own picture";
    EXPECT_EQ(hud->selectedWeapon, 0);
    EXPECT_TRUE(WeaponHUD::IsTool);
    for (auto& o : hud->toolUIObjects) {
        ASSERT_NE(o.Get(), nullptr);
        EXPECT_TRUE(o->ActiveSelf()) << o->name;
    }
    EXPECT_TRUE(spawner->isPreviewing);
}

TEST_F(LevelHud, ThePromptIsWhereWeaponsLookForItAndHiddenAtFirst) {
    SceneObject* controller = engine->FindWithTag("GameController");
    ASSERT_NE(controller, nullptr);
    // The path is followed from the object tagged GameController, not from the scene's root, so
    // both the tag and the two names below it matter.
    SceneObject* promptObj = controller->FindChild("GeneralUI/PickUPHUD");
    ASSERT_NE(promptObj, nullptr);
    auto* prompt = promptObj->GetComponent<PickUpHUD>();
    ASSERT_NE(prompt, nullptr);
    ASSERT_NE(prompt->button.Get(), nullptr);
    ASSERT_NE(prompt->label.Get(), nullptr);
    // Asks for the state in the hierarchy, which is also false when a parent is inactive; the same
    // check after ShowButton therefore proves that the parents are active.
    EXPECT_FALSE(prompt->button->ActiveInHierarchy());
    prompt->ShowButton(true, "Pick Pistol");
    Frames(1);
    EXPECT_TRUE(prompt->button->ActiveInHierarchy());
    EXPECT_EQ(prompt->label->Text(), "Pick Pistol");
}

TEST_F(LevelHud, TheStripAndThePromptFitOnPhoneAndDesktopScreensClearOfTheOtherControls) {
    SceneObject* button = At("GameController/GeneralUI/PickUPHUD/Button");
    ASSERT_NE(button, nullptr);
    button->SetActive(true);
    for (int i : {1, 2}) hud->weaponItemsHUD[i]->Owner().SetActive(true);
    const char* others[] = {"ScreenHUD/SpawnButton", "ScreenHUD/NextItem", "ScreenHUD/PreviousItem",
                            "ScreenHUD/InfoHUD", "ScreenHUD/Help", "ScreenHUD/GroupSelector",
                            "ScreenHUD/MenuButton", "ScreenHUD/ToolText", "ToolHUD/FreezeToggle",
                            "ToolHUD/UseRemover", "TouchControls/Controls/Joystick",
                            "TouchControls/Controls/JumpButton", "TouchControls/Controls/AimButton",
                            "TouchControls/Controls/UseButton", "TouchControls/Controls/FireButton",
                            "TouchControls/Controls/DropButton"};
    struct Size {
        int w, h;
    };
    // The two sizes differ in shape as well as in pixels: 1280 x 720 is about 1.78 wide to 1 high,
    // 2400 x 1080 about 2.22 to 1, so controls anchored to different edges move relative to each
    // other.
    for (Size s : {Size{1280, 720}, Size{2400, 1080}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        Screen::Set(s.w, s.h);
        // A frame passes after the size change so that the rectangles read below belong to the new
        // screen.
        Frames(1);
        std::vector<std::pair<std::string, Rect>> mine;
        for (int i = 0; i < 3; ++i)
            mine.emplace_back("slot " + std::to_string(i),
                              hud->weaponItemsHUD[i]->Owner().GetComponent<UiRect>()->ScreenRect());
        mine.emplace_back("prompt", button->GetComponent<UiRect>()->ScreenRect());
        // A finger is about 9 mm: 60 pixels on a phone of 2400 x 1080, and a comfortable mouse target on a desktop.
        const float fingertip = 0.055f * s.h;
        // The shorter side counts as the touch size: it must reach 59.4 pixels at a height of 1080
        // and 39.6 at 720.
        for (auto& [name, r] : mine) {
            EXPECT_GE(r.x, 0) << name;
            EXPECT_GE(r.y, 0) << name;
            EXPECT_LE(r.x + r.width, s.w) << name;
            EXPECT_LE(r.y + r.height, s.h) << name;
            EXPECT_GE(std::min(r.width, r.height), fingertip) << name;
            for (const char* path : others) {
                SceneObject* o = At(path);
                if (!o) continue;
                EXPECT_FALSE(Overlap(r, o->GetComponent<UiRect>()->ScreenRect())) << name << " and " << path;
            }
        }
        // The list holds the three slots and then the prompt at index 3, so j runs to 4; starting
        // it at i + 1 compares each of the six pairs once.
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 4; ++j)
                EXPECT_FALSE(Overlap(mine[i].second, mine[j].second)) << mine[i].first << " and " << mine[j].first;
    }
    // The screen size is shared state that outlives this test, so it is put back for the tests
    // that follow.
    Screen::Set(1280, 720);
}

TEST_F(LevelHud, TheSpawnFrozenSwitchIsAToggleButtonTheSpawnerReads) {
    SceneObject* toggleObj = At("ToolHUD/FreezeToggle");
    ASSERT_NE(toggleObj, nullptr);
    auto* toggle = toggleObj->GetComponent<ToggleButton>();
    ASSERT_NE(toggle, nullptr);
    // Compares the component itself, so the spawner must hold this very toggle; a second one with
    // equal state would not do.
    EXPECT_EQ(spawner->freezeToggle.Get(), toggle);
    EXPECT_FALSE(toggle->IsToggled());
    EXPECT_EQ(toggle->graphic->color, ToggleButton::kOffColor);
    Click(Centre(*toggleObj));
    EXPECT_TRUE(spawner->freezeToggle->IsOn());
    EXPECT_EQ(toggle->graphic->color, ToggleButton::kOnColor);
    EXPECT_TRUE(At("ToolHUD/FreezeToggle/Box/Check")->GetComponent<Image>()->Enabled()) << "the check mark too";
}
}  // namespace

namespace {
TEST_F(LevelHud, AWeaponTakenThroughThePromptFillsItsSlotAndTheHandsSlotBringsTheToolsBack) {
    SceneObject* player = engine->FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    Template* pistol = engine->Assets().Load<Template>("templates/weapons/pistol");
    ASSERT_NE(pistol, nullptr);
    // Half a unit up and 0.4 along z from the player's position puts the pistol within reach, and
    // the frames that follow give it time to report itself to the prompt.
    Instantiate(pistol, player->GetTransform().Position() + Vector3{0, 0.5f, 0.4f}, Quaternion::identity());
    Frames(20);
    SceneObject* button = At("GameController/GeneralUI/PickUPHUD/Button");
    ASSERT_TRUE(button->ActiveInHierarchy()) << "standing at the weapon";
    EXPECT_EQ(button->FindChild("Text")->GetComponent<Label>()->Text(), "Pick Pistol");

    Click(Centre(*button));
    Frames(2);
    auto* shoot = player->GetComponent<ShootBehaviour>();
    // The pistol goes into slot 1, as a short weapon does in the rig; the later checks on slot1
    // rest on this.
    ASSERT_EQ(shoot->activeWeapon, 1);
    WeaponHUDItem* slot1 = hud->weaponItemsHUD[1].Get();
    EXPECT_TRUE(slot1->Owner().ActiveSelf());
    // The widget must point at the weapon in the player's own list, which need not be an object
    // this test created by name.
    EXPECT_EQ(slot1->currentWeapon.Get(), shoot->weapons[1].Get());
    EXPECT_EQ(slot1->bulletCount->Text(), std::to_string(shoot->weapons[1]->mag));
    EXPECT_FALSE(WeaponHUD::IsTool);
    EXPECT_FALSE(At("ScreenHUD/SpawnButton")->ActiveSelf());
    EXPECT_FALSE(At("ScreenHUD/InfoHUD")->ActiveSelf());
    EXPECT_FALSE(At("TouchControls/Controls/UseButton")->ActiveSelf()) << "the tools' use button";
    EXPECT_FALSE(spawner->isPreviewing);

    // The hand's slot by finger, as on a phone.
    const Vector2 hand = Centre(hud->weaponItemsHUD[0]->Owner());
    // Press and release go in on separate frames, so the UI sees the finger down before it is
    // lifted.
    input->Inject(InputEvent::FingerDown(0, hand));
    Frames(1);
    input->Inject(InputEvent::FingerUp(0, hand));
    Frames(2);
    EXPECT_EQ(shoot->activeWeapon, 0);
    EXPECT_TRUE(WeaponHUD::IsTool);
    EXPECT_TRUE(At("ScreenHUD/SpawnButton")->ActiveSelf());
    EXPECT_TRUE(At("ScreenHUD/InfoHUD")->ActiveSelf());
    EXPECT_TRUE(At("TouchControls/Controls/UseButton")->ActiveSelf());
    EXPECT_TRUE(spawner->isPreviewing);
    // Putting the weapon away changes the active slot only; the list still holds the pistol, so
    // its widget stays.
    EXPECT_TRUE(slot1->Owner().ActiveSelf()) << "the pistol stays in its slot";

    // A click on a slot with the spawner in hand belongs to the slot: nothing is spawned.
    const int copies = LiveCopies();
    // The spawner is previewing again at this point, so a click that got past the slot widget
    // could place a copy; the equal count shows that it did not.
    Click(Centre(slot1->Owner()));
    Frames(2);
    EXPECT_EQ(shoot->activeWeapon, 1);
    EXPECT_EQ(LiveCopies(), copies);
}
}  // namespace

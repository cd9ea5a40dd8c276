// The weapon HUD's two hand modes and its per-frame mirror of the inventory.
#include "HudRig.h"
#include "platform/scene/Template.h"
#include "spawner/Freeze.h"
#include "spawner/ObjectSpawner.h"

namespace {
// Checks how the HUD follows the weapon list and the active slot: a change of slot switches
// between tool mode and weapon mode, while the slot widgets are refreshed each frame. Tests set
// the slots with Hold, switch the HUD on with StartHud and step frames, because the HUD acts only
// in its frame. WeaponHUD::IsTool is static, so it is shared by all HUDs and not reset by making a
// new widget. Preview checks often allow a second frame, since the spawner's state follows the
// HUD's switch.
class WeaponHud : public HudRig {
protected:
    void SetUp() override {
        HudRig::SetUp();
        BuildHud();
    }
    // Asks for both the flag and a live preview object, so neither one left over by itself counts
    // as previewing.
    bool Previewing() const { return spawner->isPreviewing && spawner->previewObject; }
};

TEST_F(WeaponHud, TheFirstFrameAppliesTheModeOfTheActiveSlotWhateverWasShownBefore) {
    struct Case {
        int active;
        bool tool;
    };
    for (Case c : {Case{0, true}, Case{1, false}, Case{2, false}}) {
        SCOPED_TRACE(c.active);
        // Ends the world that the framework or the previous case set up, so each slot is tried on
        // a HUD that has never run a frame.
        TearDown();
        SetUp();
        ASSERT_TRUE(Previewing()) << "the start-up leaves the spawner previewing";
        Hold(pistol, rifle, c.active);
        // The screen shows the opposite of what the slot asks for.
        WeaponHUD::IsTool = !c.tool;
        for (auto* o : toolUI) o->SetActive(!c.tool);
        // Together with the lines above this builds the wrong screen: for slot 0 the tools are
        // hidden and the preview stopped, for slots 1 and 2 the tools are shown and the preview
        // runs. A HUD that took its first slot for unchanged would leave it so.
        if (!c.tool) spawner->StartPreview();
        else spawner->StopPreview();
        // Lets the wrong state settle while the HUD is still off.
        Frames(1);
        StartHud();
        Frames(1);
        EXPECT_EQ(WeaponHUD::IsTool, c.tool);
        EXPECT_TRUE(AllShown(toolUI, c.tool));
        EXPECT_EQ(Shown(toolObjects[0]), c.tool) << "the spawner's own controls";
        Frames(1);
        EXPECT_EQ(Previewing(), c.tool);
        EXPECT_EQ(hud->selectedWeapon, c.active);
    }
}

TEST_F(WeaponHud, TakingAWeaponHidesTheToolsAndEmptyHandsBringThemBack) {
    Hold(pistol, nullptr, 0);
    StartHud();
    Frames(2);
    ASSERT_TRUE(WeaponHUD::IsTool);
    ASSERT_TRUE(Previewing());

    shoot->activeWeapon = 1;
    Frames(2);
    EXPECT_FALSE(WeaponHUD::IsTool);
    EXPECT_TRUE(AllShown(toolUI, false));
    EXPECT_TRUE(AllShown(toolObjects, false)) << "every tool's own controls go";
    EXPECT_FALSE(Previewing());
    // Stopping the preview must also drop its object, not only clear the flag.
    EXPECT_EQ(spawner->previewObject.Get(), nullptr);

    shoot->activeWeapon = 0;
    Frames(2);
    EXPECT_TRUE(WeaponHUD::IsTool);
    EXPECT_TRUE(AllShown(toolUI, true));
    EXPECT_TRUE(Shown(toolObjects[0])) << "the spawner's SPAWN comes back with it";
    // The spawner is still the selected tool, so only its control at index 0 returns; showing
    // every tool's controls would be wrong.
    EXPECT_FALSE(Shown(toolObjects[1]));
    EXPECT_FALSE(Shown(toolObjects[2]));
    EXPECT_TRUE(Previewing()) << "the selected entry is previewed again";
}

// Going from slot 2 to slot 1 stays within weapon mode. A HUD that compared only tool against
// weapon would see no change and leave the tools on screen.
TEST_F(WeaponHud, SwitchingBetweenTwoWeaponsHidesTheToolsAgain) {
    Hold(pistol, rifle, 2);
    StartHud();
    Frames(2);
    // Something shows the tools while the long weapon is in hand.
    for (auto* o : toolUI) o->SetActive(true);
    spawner->StartPreview();
    WeaponHUD::IsTool = true;
    // The active slot is the same in this frame, so the HUD leaves the forced tools alone and the
    // preview can appear.
    Frames(1);
    ASSERT_TRUE(Previewing());

    shoot->activeWeapon = 1;
    Frames(2);
    EXPECT_FALSE(WeaponHUD::IsTool);
    EXPECT_TRUE(AllShown(toolUI, false));
    EXPECT_FALSE(Previewing());
}

TEST_F(WeaponHud, TheSameSlotFrameAfterFrameLeavesTheScreenAlone) {
    Hold(pistol, nullptr, 1);
    StartHud();
    Frames(2);
    // One object is shown by hand against the mode; if the mode were applied each frame, it would
    // be hidden again within the next three.
    toolUI[0]->SetActive(true);
    Frames(3);
    EXPECT_TRUE(Shown(toolUI[0])) << "the mode is applied on a change only";
}

TEST_F(WeaponHud, EmptyHandsWithTheRemoverOrFreezeToolShowItsControlsWithoutAPreview) {
    for (int tool : {1, 2}) {
        SCOPED_TRACE(tool);
        TearDown();
        SetUp();
        Hold(pistol, nullptr, 1);
        StartHud();
        Frames(2);
        // The tool is changed while a weapon is in hand, so the return to empty hands has to read
        // the current tool. With tool 2, only toolObjects[2] may show.
        spawner->currentTool = static_cast<ObjectSpawner::toolType>(tool);
        shoot->activeWeapon = 0;
        Frames(2);
        EXPECT_TRUE(WeaponHUD::IsTool);
        EXPECT_TRUE(AllShown(toolUI, true));
        for (int t = 0; t < 3; ++t) EXPECT_EQ(Shown(toolObjects[t]), t == tool) << t;
        EXPECT_FALSE(Previewing());
    }
}

TEST_F(WeaponHud, WithoutAnInventoryListNothingIsMirroredOrSwitched) {
    struct Case {
        const char* what;
        bool noBehaviour;
    };
    for (Case c : {Case{"a behaviour that has not made its slots", false}, Case{"no behaviour", true}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        shoot->weapons.clear();
        if (c.noBehaviour) hud->shootBehaviour = nullptr;
        // Slot 1 would mean weapon mode if the HUD acted on it; with no list it must not, and
        // selectedWeapon keeps its -1, no slot applied yet.
        shoot->activeWeapon = 1;
        items[2]->Owner().SetActive(true);
        StartHud();
        Frames(3);
        EXPECT_TRUE(WeaponHUD::IsTool) << "still the tools' hand";
        EXPECT_TRUE(AllShown(toolUI, true));
        EXPECT_TRUE(Previewing());
        EXPECT_EQ(hud->selectedWeapon, -1);
        EXPECT_TRUE(Shown(&items[2]->Owner())) << "slot widgets are left as they are";
        EXPECT_EQ(hud->weapons, nullptr);
    }
}

TEST_F(WeaponHud, TheStripShowsTheFilledSlotsAndADroppedWeaponsSlotGoesInTheNextFrame) {
    // Slot 1 starts hidden, so its later appearance is the HUD's doing.
    items[1]->Owner().SetActive(false);
    Hold(nullptr, rifle, 2);
    StartHud();
    Frames(1);
    // Compares addresses: the HUD points at the behaviour's list and holds no copy, which is why
    // the changes to the slots below show up without telling it.
    EXPECT_EQ(hud->weapons, &shoot->weapons) << "the behaviour's own list";
    EXPECT_TRUE(Shown(&items[0]->Owner())) << "the empty hand is always there";
    EXPECT_FALSE(Shown(&items[1]->Owner()));
    EXPECT_TRUE(Shown(&items[2]->Owner()));
    EXPECT_EQ(items[2]->currentWeapon.Get(), rifle);
    EXPECT_EQ(items[2]->image->texture.Get(), rifle->sprite.Get());
    EXPECT_EQ(items[2]->backImage->texture.Get(), rifle->sprite.Get());
    EXPECT_EQ(items[2]->shootBehaviour.Get(), shoot);

    // Slot 1 is hidden when its rectangle is read, so the later comparison also shows that hiding
    // or showing a widget doesn't shift its neighbours.
    const Rect slot0 = items[0]->Owner().GetComponent<UiRect>()->ScreenRect();
    const Rect slot1 = items[1]->Owner().GetComponent<UiRect>()->ScreenRect();
    shoot->weapons[1] = pistol;
    Frames(1);
    EXPECT_TRUE(Shown(&items[1]->Owner())) << "a pick-up shows in the next frame";
    EXPECT_EQ(items[1]->image->texture.Get(), pistol->sprite.Get());

    shoot->weapons[2] = nullptr;
    shoot->activeWeapon = 1;
    Frames(1);
    EXPECT_FALSE(Shown(&items[2]->Owner()));
    EXPECT_EQ(items[0]->Owner().GetComponent<UiRect>()->ScreenRect(), slot0) << "the others keep their places";
    EXPECT_EQ(items[1]->Owner().GetComponent<UiRect>()->ScreenRect(), slot1);
}

// There are four widgets for three list entries, so the HUD must stop at the end of the list.
// Reading entry 3 would run past it, and hiding the extra widget would fail the check.
TEST_F(WeaponHud, SlotWidgetsBeyondTheListAreLeftAsTheyAre) {
    // A strip authored with a fourth widget that no slot fills.
    SceneObject* extra = Widget("Slot3", strip);
    auto* item = extra->AddComponent<WeaponHUDItem>();
    hud->weaponItemsHUD.emplace_back(item);
    Hold(pistol, rifle, 1);
    StartHud();
    Frames(2);
    EXPECT_TRUE(Shown(extra));
    EXPECT_EQ(item->currentWeapon.Get(), nullptr);
}

TEST_F(WeaponHud, TheActiveSlotIsMarked) {
    std::vector<SceneObject*> frames;
    for (auto* i : items) {
        frames.push_back(engine->CreateObject("Selected", &i->Owner()));
        i->selectedFrame = frames.back();
    }
    Hold(pistol, rifle, 0);
    StartHud();
    // The order covers a jump over a slot, a step back and a return to the first one; in every
    // frame exactly one marker may show.
    for (int active : {0, 2, 1, 0}) {
        shoot->activeWeapon = active;
        Frames(1);
        for (int s = 0; s < 3; ++s) EXPECT_EQ(Shown(frames[s]), s == active) << active << " " << s;
    }
}

TEST_F(WeaponHud, UnfreezeAllThawsEveryFrozenObject) {
    SceneObject* crate = Instantiate(Entry("Wooden Crate")->Prefab.Get(), Vector3{0, 0.5f, 4}, Quaternion::identity());
    Frames(1);
    auto* f = crate->AddComponent<Freeze>();
    f->Initialize();
    // The object comes out of this call frozen although the argument is false, so the argument is
    // not the wanted state; the assertion below guards that starting point.
    f->FreezeOrUnfreeze(false);
    ASSERT_TRUE(f->isFreeze);
    StartHud();
    Frames(1);
    // The method is found by its name, so renaming it would break the button without a compile
    // error. The check follows with no frame between, so the thaw must happen within the call.
    hud->Owner().SendMessage("UnfreezeAll", {});  // as the tools panel's button sends it
    EXPECT_FALSE(f->isFreeze);
}
}  // namespace

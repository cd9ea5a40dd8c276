// The spawn menu's slots and the syringe selector, on the real menu templates.
#include "MenuRig.h"

#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace {
// Calls the spawner's and the slots' methods directly, without pointer events, and reads back
// labels, locks, tools and the saved record. The first fixture covers building, refreshing and
// choosing slots; the second puts one unlocked syringe on the shelf and follows its selector and
// its timed closing. Opening a category replaces the slots, while a change of count updates the
// existing ones, so a raw slot pointer stays good across the second but not the first. Time passes
// only through Frames and Seconds.
class SpawnMenuSlots : public MenuRig {};

TEST_F(SpawnMenuSlots, OpeningACategoryRebuildsItsSlotsAndTheOldOnesGoAtTheEndOfTheFrame) {
    ASSERT_NO_FATAL_FAILURE(BuildMenu());
    spawner->OpenPropsCategory();
    ASSERT_EQ(spawner->itemsSlots.size(), spawner->propsObjects.size());
    for (size_t i = 0; i < spawner->itemsSlots.size(); ++i) {
        SpawnerItem* s = spawner->itemsSlots[i].Get();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->currentObject, spawner->propsObjects[i].Get());
        EXPECT_EQ(s->objectName->Text(), spawner->propsObjects[i]->Name);
        EXPECT_EQ(s->objectImage->sprite.Get(), spawner->propsObjects[i]->Sprite.Get());
        EXPECT_EQ(s->Owner().Parent(), spawner->obectSpawnerUIContent.Get()) << "slots sit under the content";
    }
    // Held as Refs because they turn false once their slot is removed; raw pointers could not be
    // tested after that.
    std::vector<Ref<SpawnerItem>> first = spawner->itemsSlots;

    spawner->OpenPropsCategory();  // the same category again: new slots
    ASSERT_EQ(spawner->itemsSlots.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        ASSERT_TRUE(first[i]) << "an old slot lives until the end of the frame";
        // The old slot is still alive here, so a different address really means a different slot
        // and not reused memory.
        EXPECT_NE(first[i].Get(), spawner->itemsSlots[i].Get());
        EXPECT_FALSE(first[i]->Owner().ActiveSelf()) << "and is already out of the picture";
    }
    Frames(1);
    for (auto& old : first) EXPECT_FALSE(old) << "removed at the end of the frame";
    for (auto& now : spawner->itemsSlots) EXPECT_TRUE(now);

    // The tools panel hides the shelf and leaves its slots alone.
    std::vector<Ref<SpawnerItem>> props = spawner->itemsSlots;
    spawner->OpenToolsCategory();
    Frames(1);
    EXPECT_FALSE(spawner->propList->ActiveSelf());
    EXPECT_TRUE(spawner->toolsList->ActiveSelf());
    // Compares the held slots one by one, so even a rebuild with the same entries would fail.
    EXPECT_EQ(spawner->itemsSlots, props);
    for (auto& s : props) EXPECT_TRUE(s);
    // An empty category leaves an empty shelf.
    spawner->OpenWeaponsCategory();
    EXPECT_TRUE(spawner->propList->ActiveSelf());
    EXPECT_FALSE(spawner->toolsList->ActiveSelf());
    EXPECT_TRUE(spawner->itemsSlots.empty());
}

TEST_F(SpawnMenuSlots, SlotsShowTheUsesLeftAndTheLockFromTheSavedRecord) {
    ASSERT_NO_FATAL_FAILURE(BuildMenu());
    struct Case {
        const char* name;
        bool locked, save;
        int countToBuy;
        int record;  // -1: none
        const char* text;
        bool lockShown;
    };
    // The text follows the saved record, not countToBuy: a record of 3 gives "LEFT 3", while a
    // countToBuy of 3 without a record gives an empty text. The lock shows for a locked entry
    // unless its record still has uses, so a record of 0 prints "LEFT 0" and stays locked.
    const Case cases[] = {
        {"Three Left", true, true, 3, 3, "LEFT 3", false},
        {"Locked Without Record", true, true, 3, -1, "", true},
        {"Limited Not Locked", false, false, 3, -1, "", false},
        {"Plain", false, false, -1, -1, "", false},
        // Watched for, but granted no uses: no ad asked any more, yet still shown locked.
        {"Granted Nothing", true, true, 0, 0, "LEFT 0", true},
        {"Granted Minus One", true, true, -1, -1, "", true},
    };
    // Only the entries of the cases remain. They and their records must be in place before the
    // category opens, because the slots are made from them at that moment.
    spawner->propsObjects.clear();
    for (const Case& c : cases) {
        spawner->propsObjects.push_back(MakeEntry(c.name, c.locked, c.save, c.countToBuy));
        // A record of 0 is written too; only -1 means that none exists. This is what separates
        // "Granted Nothing" from "Granted Minus One".
        if (c.record >= 0) GiveUses(c.name, c.record);
    }
    spawner->OpenPropsCategory();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpawnerItem* s = Slot(c.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(CountText(s), c.text);
        EXPECT_EQ(s->LockShown(), c.lockShown);
    }
}

TEST_F(SpawnMenuSlots, CountChangesRefreshTheSlotsInPlace) {
    ASSERT_NO_FATAL_FAILURE(BuildMenu());
    spawner->OpenPropsCategory();
    SpawnerItem* mine = Slot("Mine");
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(mine->LockShown());
    EXPECT_EQ(CountText(mine), "");
    // The ad's reward saves three uses: the same slot loses its lock and shows them.
    spawner->reservedForAdUnlock = mine->currentObject;
    spawner->UnlockAdObject();
    EXPECT_EQ(Slot("Mine"), mine) << "refreshed, not rebuilt";
    EXPECT_FALSE(mine->LockShown());
    EXPECT_EQ(CountText(mine), "LEFT 3");
    // With false one use goes, 3 to 2; with true, below, all that are left go at once and the text
    // becomes empty.
    spawner->DecreaseObjectCount("Mine", false);
    EXPECT_EQ(CountText(mine), "LEFT 2");
    spawner->DecreaseObjectCount("Mine", true);
    EXPECT_EQ(CountText(mine), "");
    EXPECT_TRUE(mine->LockShown()) << "locked again with the last use gone";
}

TEST_F(SpawnMenuSlots, ChoosingAnUnlockedSlotSelectsItAndClosesTheMenu) {
    ASSERT_NO_FATAL_FAILURE(BuildMenu());
    spawner->SetObjectSpawnerGroupState(true);
    spawner->OpenPropsCategory();
    // Leaves the spawner tool first, so that the return to it after the choice can be seen.
    spawner->SelectToolType(1);
    SpawnerItem* plank = Slot("Plank");
    ASSERT_NE(plank, nullptr);
    plank->SelectObject();
    EXPECT_EQ(spawner->selectedObject, plank->currentObject);
    EXPECT_EQ(spawner->currentTool, ObjectSpawner::toolType::objectSpawner) << "back to the spawner tool";
    EXPECT_FALSE(spawner->IsMenuOpen());
    // A locked one asks for its ad and leaves the menu open.
    spawner->SetObjectSpawnerGroupState(true);
    // Still on the props shelf, but without a saved record, so this entry is locked.
    SpawnerItem* mine = Slot("Mine");
    mine->SelectObject();
    EXPECT_EQ(spawner->reservedForAdUnlock, mine->currentObject);
    EXPECT_EQ(spawner->selectedObject, plank->currentObject);
    EXPECT_TRUE(spawner->IsMenuOpen());
}

class SyringeSlots : public MenuRig {
protected:
    // The entry and its three uses are stored before the category opens, so the slot is built
    // unlocked. With a lock, a tap would ask for the ad and the selector would not open.
    void SetUp() override {
        MenuRig::SetUp();
        ASSERT_NO_FATAL_FAILURE(BuildMenu());
        heal = MakeEntry("Heal Syringe", true, true, 3);
        spawner->syringeObjects.push_back(heal);
        GiveUses("Heal Syringe", 3);
        spawner->SetObjectSpawnerGroupState(true);
        spawner->OpenSyringeCategory();
        slot = Slot("Heal Syringe");
        ASSERT_NE(slot, nullptr);
        ASSERT_TRUE(slot->IsSyringe);
    }
    ObjectData* heal = nullptr;
    // Good only until the category is opened again, which replaces the slot.
    SpawnerItem* slot = nullptr;
};

TEST_F(SyringeSlots, TheSelectorOpensOnATapIgnoresASecondOneAndClosesAfterFiveSeconds) {
    EXPECT_FALSE(slot->SelectorShown());
    slot->SelectObject();
    EXPECT_TRUE(slot->SelectorShown());
    EXPECT_EQ(spawner->currentSyringe, nullptr) << "nothing injected yet";
    // The waits add up from the first tap: 1 + 3.9 = 4.9 s, then 5.1 s. At 60 frames a second
    // these are frames 294 and 306, on either side of frame 300. If the second tap restarted the
    // wait, the selector would close at 6 s and the last check of it would fail.
    Seconds(1);
    slot->SelectObject();  // a second tap while it is open: only the click
    EXPECT_TRUE(slot->SelectorShown());
    EXPECT_EQ(spawner->currentSyringe, nullptr);
    EXPECT_EQ(CountText(slot), "LEFT 3");
    Seconds(3.9f);
    EXPECT_TRUE(slot->SelectorShown()) << "4.9 s after the tap";
    Seconds(0.2f);
    EXPECT_FALSE(slot->SelectorShown()) << "closed by itself 5 s after the tap";
    EXPECT_TRUE(spawner->IsMenuOpen());
}

TEST_F(SyringeSlots, AnEarlierCloseCallIsNeverCancelledByReopening) {
    slot->SelectObject();  // t = 0: the first call is due at 5 s
    Seconds(1);
    // Hides the selector but leaves the call due at 5 s pending; the rest of the test depends on
    // that.
    slot->CloseSyringeSelector();  // closed by a button
    EXPECT_FALSE(slot->SelectorShown());
    Seconds(1);
    slot->SelectObject();  // t = 2: shown again, a second call due at 7 s
    EXPECT_TRUE(slot->SelectorShown());
    Seconds(2.9f);
    EXPECT_TRUE(slot->SelectorShown()) << "t = 4.9";
    Seconds(0.2f);
    EXPECT_FALSE(slot->SelectorShown()) << "t = 5.1: hidden by the first call";
    slot->SelectObject();  // t = 5.1: open again; the 7 s call closes it early too
    // This third opening has its own call due at 10.1 s, after the test ends, so the closing at 7
    // s can come only from the second.
    Seconds(1.8f);
    EXPECT_TRUE(slot->SelectorShown()) << "t = 6.9";
    Seconds(0.2f);
    EXPECT_FALSE(slot->SelectorShown()) << "t = 7.1: hidden by the second call";
}

TEST_F(SyringeSlots, InjectingUsesOneAndTakingAsAGunUsesAllAndLocksAgain) {
    slot->SelectObject();
    slot->UseSyringe();
    EXPECT_EQ(spawner->currentSyringe, heal) << "the injection started";
    EXPECT_FALSE(slot->SelectorShown());
    EXPECT_FALSE(spawner->IsMenuOpen());
    // The injection takes one use, 3 to 2. The slot is refreshed in place, so the same pointer
    // serves the second half of the test.
    EXPECT_EQ(spawner->currentSave.GetPurchaseByName("Heal Syringe").count, 2);
    EXPECT_EQ(CountText(slot), "LEFT 2");
    EXPECT_FALSE(slot->LockShown());

    spawner->SetObjectSpawnerGroupState(true);
    // Moves to another tool so that the switch back made by SelectAsGun shows.
    spawner->SelectToolType(2);
    slot->SelectObject();
    ASSERT_TRUE(slot->SelectorShown());
    slot->SelectAsGun();
    EXPECT_FALSE(slot->SelectorShown());
    EXPECT_FALSE(spawner->IsMenuOpen());
    EXPECT_EQ(spawner->currentTool, ObjectSpawner::toolType::objectSpawner);
    // A lookup that finds nothing returns a record with an empty name, so this says the record
    // itself is gone and not merely down to zero.
    EXPECT_TRUE(spawner->currentSave.GetPurchaseByName("Heal Syringe").name.empty()) << "every use went";
    EXPECT_EQ(CountText(slot), "");
    EXPECT_TRUE(slot->LockShown()) << "locked again";
    // Locked now: a tap goes straight to the ad, without the selector.
    slot->SelectObject();
    EXPECT_FALSE(slot->SelectorShown());
    EXPECT_EQ(spawner->reservedForAdUnlock, heal);
}

TEST_F(SyringeSlots, ASlotRemovedWithItsSelectorOpenTakesItsCloseCallAlong) {
    slot->SelectObject();
    // The fixture's slot pointer dangles once the frame ends; the Ref can still be asked whether
    // the slot lives.
    Ref<SpawnerItem> old(slot);
    spawner->OpenSyringeCategory();  // rebuilt while the call is pending
    Frames(1);
    EXPECT_FALSE(old);
    SpawnerItem* fresh = Slot("Heal Syringe");
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->SelectorShown()) << "a new slot starts with the selector hidden";
    // Six seconds go past the 5 s at which the old slot's call was due. The log check shows it was
    // dropped, and the fresh slot shows it was not passed on.
    Seconds(6);  // the dropped call reaches nothing (a call without receiver would warn)
    EXPECT_FALSE(log.Contains("CloseSyringeSelector"));
    EXPECT_FALSE(fresh->SelectorShown());
}
}  // namespace

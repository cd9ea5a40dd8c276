// The quick item stepper (the < > buttons, the wheel, [ and ]) in the played
// level, and what choosing a syringe costs.
#include <functional>

#include "game/FreeCamera.h"
#include "support/PlayedLevel.h"

namespace {
// Puts the spawner's selection on a known entry, moves it one step at a time, and checks which
// entry it lands on and that no rewarded ad was presented on the way. The stepper tests start the
// level with Play(), select through the spawner, send an input and then read
// spawner->selectedObject back. The syringe test at the end uses the barer SpawnerRig and calls
// the spawner directly, with no input involved.
class Stepper : public PlayedLevel {
protected:
    void SelectByName(const char* name) {
        spawner->SelectItemToSpawn(spawner->GetObjectByName(name), true);
        Frames(1);
    }
    // Gives an empty string when nothing is selected, so a failed step shows up as a name mismatch
    // and not as a null dereference.
    std::string Selected() const { return spawner->selectedObject ? spawner->selectedObject->Name : ""; }
    int RewardedShown() const { return ads::Service::Presented(ads::AdFormat::Rewarded); }
};

// The level's props, in order, around the two locked ones:
// ... Sandbag, Brick Stack (locked), Explosive Barrel, Mine (locked), Impact Bomb ...
TEST_F(Stepper, EveryStepperPassesOverLockedEntriesWithoutAskingForTheAd) {
    // A fatal assertion inside Play() only returns from Play(). This wrapper ends the test as
    // well, so nothing below runs on a level that did not start.
    ASSERT_NO_FATAL_FAILURE(Play());
    FreeCamera* cam = Camera::Main()->Owner().GetComponent<FreeCamera>();
    ASSERT_NE(cam, nullptr);
    struct Way {
        const char* name;
        std::function<void(int)> step;
    };
    const Way ways[] = {
        {"[ and ]", [&](int d) { Key(d > 0 ? "]" : "["); }},
        {"wheel",
         [&](int d) {
             input->Inject(InputEvent::MouseWheel(static_cast<float>(d), 0));
             Frames(1);
         }},
        {"< > buttons", [&](int d) { cam->Owner().SendMessage(d > 0 ? "NextItem" : "PreviousItem", {}); }},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        // Each way starts over from Sandbag. Two steps forward cross Brick Stack and then Mine,
        // and two steps back cross them again, so both locked entries are passed in both
        // directions.
        SelectByName("Sandbag");
        w.step(+1);
        EXPECT_EQ(Selected(), "Explosive Barrel");
        w.step(+1);
        EXPECT_EQ(Selected(), "Impact Bomb");
        w.step(-1);
        EXPECT_EQ(Selected(), "Explosive Barrel");
        w.step(-1);
        EXPECT_EQ(Selected(), "Sandbag");
        EXPECT_EQ(RewardedShown(), 0) << "no step asked for the ad";
        EXPECT_EQ(spawner->reservedForAdUnlock, nullptr);
    }
}

TEST_F(Stepper, AnEntryWithSavedUsesIsAStopAgain) {
    ASSERT_NO_FATAL_FAILURE(Play());
    // Two saved uses are enough to make Mine a stop: the same step from Explosive Barrel went on
    // to Impact Bomb in the test above.
    spawner->currentSave.purchasedList->push_back({"Mine", 2});
    SelectByName("Explosive Barrel");
    Key("]");
    EXPECT_EQ(Selected(), "Mine");
    EXPECT_EQ(RewardedShown(), 0);
}

TEST_F(Stepper, StepsGoFromThePropsOnToTheNpcsAndWrapAround) {
    ASSERT_NO_FATAL_FAILURE(Play());
    const auto& props = spawner->propsObjects;
    const auto& npcs = spawner->npcObjects;
    ASSERT_FALSE(npcs.empty());
    spawner->SelectItemToSpawn(props.back().Get(), true);
    Frames(1);
    Key("]");
    EXPECT_EQ(spawner->selectedObject, npcs.front().Get()) << "after the last prop come the NPCs";
    spawner->SelectItemToSpawn(npcs.back().Get(), true);
    Frames(1);
    Key("]");
    EXPECT_EQ(spawner->selectedObject, props.front().Get());
    // The same seam crossed backwards. The test relies on the first and last entries of both lists
    // being ones that the stepper stops at.
    Key("[");
    EXPECT_EQ(spawner->selectedObject, npcs.back().Get());
}

TEST_F(Stepper, FromALockedEntryPickedInTheMenuTheStepMovesOn) {
    ASSERT_NO_FATAL_FAILURE(Play());
    SelectByName("Brick Stack");  // the menu unlocked it for this placement
    Key("]");
    EXPECT_EQ(Selected(), "Explosive Barrel");
    Key("[");
    EXPECT_EQ(Selected(), "Sandbag") << "back past the brick stack, locked again";
}

class Syringes : public SpawnerRig {};

TEST_F(Syringes, ChoosingOrUsingASyringeTakesNoSavedUse) {
    Build();
    ObjectData heal;
    heal.Name = "Heal";
    heal.countToBuy = 2;
    spawner->syringeObjects.push_back(&heal);
    spawner->currentSave.purchasedList->push_back({"Heal", 2});
    spawner->SelectItemToSpawn(&heal, false);
    EXPECT_EQ(spawner->currentSyringe, &heal);
    EXPECT_EQ(spawner->currentSave.GetPurchaseByName("Heal").count, 2);
    spawner->UseSyringe(&heal);
    EXPECT_EQ(spawner->currentSave.GetPurchaseByName("Heal").count, 2);
    EXPECT_FALSE(Prefs::HasKey("SpawnerData")) << "nothing changed, nothing written";
    // heal is a local and is destroyed when the test body ends, before the fixture is, so the list
    // is emptied while the entry still exists.
    spawner->syringeObjects.clear();
}
}  // namespace

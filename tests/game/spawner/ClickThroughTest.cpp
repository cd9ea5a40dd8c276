// Clicks in the played level, through the real input path: a click that a
// widget (or the ad) takes never spawns the selected item as well.
#include "platform/ui/Dropdown.h"
#include "services/AdsManager.h"
#include "support/PlayedLevel.h"

namespace {
class ClickThrough : public PlayedLevel {
protected:
    // The mine with three saved uses, selected: a click that leaks through
    // would spawn one and use one up.
    ObjectData* SelectMineWithUses() {
        ObjectData* mine = spawner->GetObjectByName("Mine");
        spawner->currentSave.purchasedList->push_back({"Mine", 3});
        spawner->SelectItemToSpawn(mine, false);
        Frames(2);
        EXPECT_EQ(spawner->selectedObject, mine);
        return mine;
    }
    int MineUses() { return spawner->currentSave.GetPurchaseByName("Mine").count; }
};

TEST_F(ClickThrough, AClickOnOpenGroundSpawnsTheSelectedItem) {
    ASSERT_NO_FATAL_FAILURE(Play());
    SelectMineWithUses();
    int before = LiveCopies();
    Click({640, 360});  // the middle of the screen: no widget there
    EXPECT_EQ(LiveCopies(), before + 1);
    EXPECT_EQ(MineUses(), 2);
}

TEST_F(ClickThrough, ChoosingAGroupInTheDropdownSpawnsNothing) {
    struct Case {
        const char* name;
        bool quick;
        int option;
    };
    for (Case c : {Case{"click over two frames", false, 1}, Case{"click within one frame", true, 2}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Play());
        SelectMineWithUses();
        Dropdown* groups = spawner->groupSelector.Get();
        ASSERT_NE(groups, nullptr);
        int before = LiveCopies();
        Click(Centre(groups->Owner()));
        SceneObject* row = FindByPrefix(groups->Owner(), "Item " + std::to_string(c.option) + ":");
        ASSERT_NE(row, nullptr) << "the list opened";
        if (c.quick) QuickClick(Centre(*row));
        else Click(Centre(*row));
        Frames(2);
        EXPECT_EQ(groups->Value(), c.option);
        EXPECT_EQ(LiveCopies(), before);
        EXPECT_EQ(MineUses(), 3) << "no saved use went";
    }
}

TEST_F(ClickThrough, ClosingTheAdWithItsCloseButtonSpawnsNothing) {
    for (bool quick : {false, true}) {
        SCOPED_TRACE(quick ? "click within one frame" : "click over two frames");
        ASSERT_NO_FATAL_FAILURE(Play());
        engine->Advance(0.3f);  // the ads have loaded
        SelectMineWithUses();
        int before = LiveCopies();
        AdsManager::instance->timerForAd = 0;  // the level of the first case showed one already
        AdsManager::ShowInterstitial();
        ASSERT_TRUE(ads::Service::Showing().active);
        Rect close = AdsModule::CloseButton();
        Vector2 at{close.x + close.width / 2, close.y + close.height / 2};
        if (quick) QuickClick(at);
        else Click(at);
        Frames(2);
        EXPECT_FALSE(ads::Service::Showing().active) << "the close button closed it";
        EXPECT_EQ(LiveCopies(), before);
        EXPECT_EQ(MineUses(), 3);
    }
}

TEST_F(ClickThrough, APressAnywhereOnAShowingAdIsTheAds) {
    ASSERT_NO_FATAL_FAILURE(Play());
    engine->Advance(0.3f);
    SelectMineWithUses();
    int before = LiveCopies();
    AdsManager::ShowInterstitial();
    ASSERT_TRUE(ads::Service::Showing().active);
    Click({640, 360});  // on the ad's card, not its close button
    EXPECT_TRUE(ads::Service::Showing().active);
    EXPECT_EQ(LiveCopies(), before);
}
}  // namespace

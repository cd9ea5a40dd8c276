// Saved counts read back from the preference store: an entry whose count is
// no count is left out, so the entry is offered through the ad again instead
// of standing locked with nothing to spawn, and the other entries still load.
#include "platform/store/Prefs.h"
#include "support/SpawnerRig.h"

namespace {
struct BadCount {
    const char* count;
    const char* warning;
};
class SavedCounts : public SpawnerRig, public ::testing::WithParamInterface<BadCount> {};

TEST_P(SavedCounts, AnEntryWithACountThatIsNoCountIsLeftOutAndTheRestLoad) {
    const BadCount& c = GetParam();
    Prefs::SetString("SpawnerData", std::string(R"({"purchasedList":[{"name":"Mine","count":)") + c.count +
                                        R"(},{"name":"Brick Stack","count":1}]})");
    Build();
    ASSERT_TRUE(spawner->currentSave.purchasedList.has_value());
    ASSERT_EQ(spawner->currentSave.purchasedList->size(), 1u);
    EXPECT_EQ(spawner->CountToShow(*Entry("Brick Stack")), 1);
    EXPECT_EQ(spawner->CountToShow(*Entry("Mine")), -1);
    EXPECT_TRUE(log.Contains(std::string("preference SpawnerData: /purchasedList/0/count: ") + c.warning,
                             LogLevel::Warning));
    // Choosing the Mine asks for the ad again.
    ObjectData* mine = Entry("Mine");
    spawner->SelectItemToSpawn(mine, false);
    EXPECT_EQ(spawner->reservedForAdUnlock, mine);
}

INSTANTIATE_TEST_SUITE_P(StoredTexts, SavedCounts,
                         ::testing::Values(BadCount{"4294967299", "4294967299 is outside"},  // used to read as 3
                                           BadCount{"-5", "-5 is outside"},  // left the Mine locked with no ad
                                           // used to end the start-up routine with every count ignored
                                           BadCount{"1e310", "1e310 is beyond the range of numbers"}));
}  // namespace

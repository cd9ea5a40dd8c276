// The normal start: the menu brings the persistent services, then the level
// brings its own copy, which removes itself. Catalogue choices must still
// reach the analytics service afterwards.
#include "platform/analytics/AnalyticsModule.h"
#include "menus/Menu.h"
#include "platform/analytics/AnalyticsSdk.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "support/PlayedLevel.h"

namespace {
class ServicesStart : public PlayedLevel {
protected:
    void SetUp() override {
        PlayedLevel::SetUp();
        events = std::filesystem::temp_directory_path() / ("start-events-" + std::to_string(::getpid()) + ".jsonl");
        std::filesystem::remove(events);
        analytics::Sdk::SetEventsFile(events);
        analytics::Sdk::ClearEvents();
        analytics::Sdk::SetSimulatedStatus(analytics::DependencyStatus::Available);
        engine->AddModule(std::make_unique<AnalyticsModule>());
    }
    void TearDown() override {
        PlayedLevel::TearDown();
        std::filesystem::remove(events);
    }
    bool Sent(const std::string& parameter, const std::string& value) const {
        for (auto& e : analytics::Sdk::Events())
            for (auto& p : e.parameters)
                if (p.name == parameter && p.stringValue == value) return true;
        return false;
    }
    std::filesystem::path events;
};

TEST_F(ServicesStart, ACatalogueChoiceInTheLevelReachesAnalyticsAfterTheMenu) {
    ASSERT_TRUE(engine->LoadSceneNow(0));  // the menu: its services survive
    Frames(3);
    // The start button's end: the interstitial, then the level.
    engine->FindObjectOfType<Menu>()->NewGame();
    Frames(1);
    ASSERT_EQ(engine->ActiveScene().BuildIndex(), 1);
    AnalyticsManager* live = AnalyticsManager::Instance();
    AdsManager* ads = AdsManager::instance;
    Frames(30);  // the level's duplicate services remove themselves; start-up ends
    ASSERT_NE(ObjectSpawner::Instance, nullptr);
    EXPECT_NE(AnalyticsManager::Instance(), nullptr);
    EXPECT_EQ(AnalyticsManager::Instance(), live) << "the menu's manager is still the one";
    EXPECT_EQ(AdsManager::instance, ads);
    analytics::Sdk::ClearEvents();
    ObjectSpawner::Instance->SelectItemToSpawn(ObjectSpawner::Instance->GetObjectByName("Metal Crate"), false);
    EXPECT_TRUE(Sent("SelectedObject", "Metal Crate"));
    EXPECT_TRUE(log.Contains("Send SpawnMenu SelectedObject Metal Crate", LogLevel::Info));
}

TEST_F(ServicesStart, ADuplicateThatIsRemovedNeverClearsTheLiveManager) {
    auto* live = engine->CreateObject("Services")->AddComponent<AnalyticsManager>();
    Frames(1);
    ASSERT_EQ(AnalyticsManager::Instance(), live);
    SceneObject* copy = engine->CreateObject("Services (level)");
    copy->AddComponent<AnalyticsManager>();
    Destroy(copy);  // what the ad manager does to a later services object
    Frames(2);      // its start hook, then its destroy hook
    EXPECT_EQ(AnalyticsManager::Instance(), live);
    AnalyticsManager::SendEvent("SpawnMenu", "SelectedObject", "Plank");
    EXPECT_TRUE(Sent("SelectedObject", "Plank"));
}
}  // namespace

/*
 * Checks where an analytics event ends up: in the SDK's list, as a line of JSON in a file, and in
 * the log. Events are sent through a static call that does nothing until a manager's start hook
 * has run in a frame. That hook also begins a dependency check which finishes elsewhere, so a test
 * first waits for the check and then runs a frame to have its result delivered. The SDK's state is
 * static, so SetUp puts it back for each test.
 */
#include <fstream>

#include "support/GameFixture.h"
#include "platform/analytics/AnalyticsModule.h"
#include "platform/analytics/AnalyticsSdk.h"
#include "services/AnalyticsManager.h"

namespace {
class Analytics : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        file = std::filesystem::temp_directory_path() / ("events-" + std::to_string(::getpid()) + ".jsonl");
        std::filesystem::remove(file);
        analytics::Sdk::SetEventsFile(file);
        analytics::Sdk::ClearEvents();
        // Needed because the failed-check test changes this status, and it would otherwise carry
        // over to the next test.
        analytics::Sdk::SetSimulatedStatus(analytics::DependencyStatus::Available);
        engine->AddModule(std::make_unique<AnalyticsModule>());
    }
    void TearDown() override {
        // The engine goes down first and the file is removed last, so a late write would not leave
        // it behind.
        GameFixture::TearDown();
        std::filesystem::remove(file);
    }
    std::filesystem::path file;
};

TEST_F(Analytics, NothingIsSentBeforeAManagerStarted) {
    AnalyticsManager::SendEvent("SpawnMenu", "SelectedObject", "Crate");
    EXPECT_TRUE(analytics::Sdk::Events().empty());
    EXPECT_FALSE(log.Contains("Send "));
}

TEST_F(Analytics, EventsBecomeSelectContentWithOneParameterAndALogLine) {
    auto* m = engine->CreateObject("Analytics")->AddComponent<AnalyticsManager>();
    engine->Frame(1.0f / 60.0f);  // start hook
    AnalyticsManager::SendEvent("Player", "DeathReason", "null");
    ASSERT_EQ(analytics::Sdk::Events().size(), 1u);
    auto& e = analytics::Sdk::Events()[0];
    EXPECT_EQ(e.name, analytics::kEventSelectContent);
    ASSERT_EQ(e.parameters.size(), 1u);
    // The second argument becomes the parameter's name and the third its value. The first,
    // "Player", appears in the log line but not in the event.
    EXPECT_EQ(e.parameters[0].name, "DeathReason");
    EXPECT_EQ(e.parameters[0].stringValue, "null");
    EXPECT_TRUE(log.Contains("Send Player DeathReason null", LogLevel::Info));
    std::ifstream in(file);
    std::string line;
    // The line can be read right after the call, with the SDK still running, so events are not
    // held back in a buffer.
    std::getline(in, line);
    EXPECT_EQ(line, "{\"event\":\"select_content\",\"parameters\":{\"DeathReason\":\"null\"}}");
    // The dependency check completes on the main thread in a later frame.
    analytics::Sdk::WaitForChecks();
    engine->Frame(1.0f / 60.0f);
    EXPECT_NE(m->_app, nullptr);
}

TEST_F(Analytics, AFailedDependencyCheckIsLoggedAndEventsStillFlow) {
    // Has to be set before the frame below, in which the manager starts its check.
    analytics::Sdk::SetSimulatedStatus(analytics::DependencyStatus::UnavailableMissing);
    auto* m = engine->CreateObject("Analytics")->AddComponent<AnalyticsManager>();
    engine->Frame(1.0f / 60.0f);
    analytics::Sdk::WaitForChecks();
    engine->Frame(1.0f / 60.0f);
    // No app is set after a failed check, yet sending does not depend on it.
    EXPECT_EQ(m->_app, nullptr);
    EXPECT_TRUE(log.Contains("unavailable (missing)", LogLevel::Error));
    AnalyticsManager::SendEvent("SpawnMenu", "SelectedObject", "Mine");
    EXPECT_EQ(analytics::Sdk::Events().size(), 1u);
}
}  // namespace

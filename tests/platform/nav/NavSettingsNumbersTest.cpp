// Navigation settings read from a scene are checked before they are narrowed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/nav/NavBuildSettings.h"

namespace {
TEST(NavSettingsNumbers, NumbersNoSettingCanHoldKeepTheDefault) {
    LogCapture log;
    NavBuildSettings defaults;
    // 1e39 used to pass the range check as an infinite float... and then fail it;
    // 1e300 used to be narrowed to float first (undefined).
    auto s = NavBuildSettings::FromJson(nlohmann::json::parse(R"({"agentRadius": 1e300, "cellSize": -1e300})"));
    EXPECT_EQ(s.agentRadius, defaults.agentRadius);
    EXPECT_EQ(s.cellSize, defaults.cellSize);
    EXPECT_TRUE(log.Contains("agentRadius = 1e+300 is outside", LogLevel::Warning));
    // A mask is 32 bits: a wider or negative number used to wrap into one.
    for (const char* mask : {"4294967297", "-1", "18446744073709551615"}) {
        auto m = NavBuildSettings::FromJson(nlohmann::json::parse(std::string(R"({"walkableLayers": )") + mask + "}"));
        EXPECT_EQ(m.walkableLayers.value, defaults.walkableLayers.value) << mask;
        EXPECT_TRUE(log.Contains(std::string("walkableLayers = ") + mask + " is not a 32-bit layer mask",
                                 LogLevel::Warning))
            << mask;
    }
    auto ok = NavBuildSettings::FromJson(nlohmann::json::parse(R"({"walkableLayers": 4294967295, "agentRadius": 10})"));
    EXPECT_EQ(ok.walkableLayers.value, 0xFFFFFFFFu);
    EXPECT_EQ(ok.agentRadius, 10.0f);
}
}  // namespace

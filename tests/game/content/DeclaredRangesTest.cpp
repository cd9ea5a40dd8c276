// Game fields declare the values that make sense for them; content outside
// those is refused by path and the field keeps its value.
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "health/RedBarrel.h"
#include "platform/log/Log.h"
#include "platform/scene/JsonFields.h"
#include "spawner/ObjectData.h"
#include "spawner/SaveData.h"

namespace {
int Refusals(const std::string& text, const VisitFn& visit) {
    nlohmann::json j;
    std::string error;
    EXPECT_TRUE(ParseJsonText(text, j, error)) << error;
    JsonReadContext ctx;
    ctx.file = "content.json";
    ctx.strict = false;  // only the members under test
    ReadFields(j, "", visit, ctx);
    return ctx.refusals;
}

TEST(DeclaredRanges, NonsenseCountsRadiiAndForcesAreRefused) {
    LogCapture log;
    {
        ObjectData d;
        auto visit = [&](FieldVisitor& v) { d.VisitFields(v); };
        EXPECT_EQ(Refusals(R"({"countToBuy": -3})", visit), 1);  // used to be taken
        EXPECT_EQ(d.countToBuy, -1);
        EXPECT_TRUE(log.Contains("content.json: /countToBuy: -3 is outside", LogLevel::Warning));
        // The default, as a writer puts it back, and a real count.
        EXPECT_EQ(Refusals(R"({"countToBuy": -1})", visit), 0);
        EXPECT_EQ(Refusals(R"({"countToBuy": 3})", visit), 0);
        EXPECT_EQ(d.countToBuy, 3);
    }
    {
        RedBarrel b;
        b.radius = 4;
        b.force = 700;
        auto visit = [&](FieldVisitor& v) { b.VisitFields(v); };
        // 1e39 used to become an infinite radius that then moved nothing.
        EXPECT_EQ(Refusals(R"({"radius": 1e39, "force": -50})", visit), 2);
        EXPECT_EQ(b.radius, 4.0f);
        EXPECT_EQ(b.force, 700.0f);
        EXPECT_EQ(Refusals(R"({"radius": 0, "force": 1200})", visit), 0);
        EXPECT_EQ(b.force, 1200.0f);
    }
    {
        SaveObjectJSON r;
        r.count = 2;
        EXPECT_EQ(Refusals(R"({"count": -5})", [&](FieldVisitor& v) { r.VisitFields(v); }), 1);
        EXPECT_EQ(r.count, 2);
    }
}
}  // namespace

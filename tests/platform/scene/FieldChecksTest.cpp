// Values that arrive through the field visitor (content, stored records,
// copies) pass the same checks as code: number ranges after narrowing to the
// field's type, enum names, and setters.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/log/Utf8.h"
#include "platform/scene/Assets.h"
#include "platform/scene/JsonFields.h"
#include "platform/store/JsonRecord.h"

namespace {
// The numbers have a gap: 3 and 4 lie between named values but have no name, so comparing with the
// lowest and highest would not be enough.
enum class Mode { Idle = 0, Spin = 1, Burst = 5 };
constexpr EnumName<Mode> kModes[] = {{"Idle", Mode::Idle}, {"Spin", Mode::Spin}, {"Burst", Mode::Burst}};

// A record with one field of each checked kind, all away from their limits.
struct Gauge {
    int count = 7;
    int plain = 1;
    uint32_t mask32 = 5;
    uint8_t small = 3;
    int64_t big = 9;
    float radius = 2.5f;
    float anything = 1.0f;
    Mode mode = Mode::Spin;
    // Through the setter: 1 to 8 characters.
    std::string label = "gauge";
    int setterCalls = 0;

    // Counts first and then checks, so refused calls show in the total. A refusal leaves label
    // alone, and why may be null when the caller wants no reason.
    bool SetLabel(const std::string& s, std::string* why) {
        ++setterCalls;
        if (s.empty() || s.size() > 8) {
            if (why) *why = "a label has 1 to 8 characters";
            return false;
        }
        label = s;
        return true;
    }
    // The same visit serves reading, writing and copying, so a rule given here, such as AtLeast(0)
    // or the names in kModes, is stated once.
    void VisitFields(FieldVisitor& v) {
        v("count", count, AtLeast(0));
        v("plain", plain);
        v("mask32", mask32);
        v("small", small);
        v("big", big);
        v("radius", radius, AtLeast(0));
        v("anything", anything);
        v("mode", mode, kModes);
        // The visitor gets two functions instead of a reference: it reads through the first and
        // stores through the second, so the length rule applies to loaded values too. Both capture
        // this and are for use while the Gauge exists.
        v.Bound("label", [this] { return label; },
                [this](const std::string& s, std::string& why) { return SetLabel(s, &why); });
    }
    // setterCalls is left out: a refused label raises it, and the Gauge must still compare equal
    // to a fresh one.
    bool operator==(const Gauge& o) const {
        return count == o.count && plain == o.plain && mask32 == o.mask32 && small == o.small && big == o.big &&
               radius == o.radius && anything == o.anything && mode == o.mode && label == o.label;
    }
};

class FieldChecks : public ::testing::Test {
protected:
    void SetUp() override { Log::ClearHistory(); }
    // Reads `text` into g as a content file would; the warnings it logged.
    int Read(const std::string& text, Gauge& g) {
        // The parse must succeed even for numbers too big for a double, as those are refused
        // later, field by field. A ContentError from ReadFields is let through to the caller.
        nlohmann::json j;
        std::string error;
        EXPECT_TRUE(ParseJsonText(text, j, error)) << error;
        JsonReadContext ctx;
        ctx.file = "content/gauge.json";
        // Taken as a difference, so earlier warnings in the same test do not matter; the context's
        // own refusal count has to agree with it.
        int before = log.Count(LogLevel::Warning);
        ReadFields(j, "", [&](FieldVisitor& v) { g.VisitFields(v); }, ctx);
        EXPECT_EQ(ctx.refusals, log.Count(LogLevel::Warning) - before);
        return log.Count(LogLevel::Warning) - before;
    }
    LogCapture log;
};

TEST_F(FieldChecks, ValuesTheFieldCannotHoldAreRefusedByPathAndTheFieldKeepsItsValue) {
    // Several rows sit one step outside the type: 2147483648 for an int, 4294967296 for 32
    // unsigned bits, 256 for 8 bits. 9223372036854775808.0 is 2^63, one past the largest int64_t,
    // and arrives as a double.
    struct Case {
        const char* text;
        // Looked for as part of the logged text; the first row also pins the file name in front of
        // the path.
        const char* warning;
    } cases[] = {
        // Beyond the type: these used to wrap or truncate.
        {R"({"plain": 99999999999})", "content/gauge.json: /plain: 99999999999 is outside the field's range (-2147483648 to 2147483647)"},
        {R"({"plain": 2147483648})", "/plain: 2147483648 is outside"},
        {R"({"plain": -2147483649})", "/plain: -2147483649 is outside"},
        {R"({"plain": 1e30})", "/plain: 1e+30 is outside"},
        {R"({"mask32": -1})", "/mask32: -1 is outside the field's range (0 to 4294967295)"},
        {R"({"mask32": 4294967296})", "/mask32: 4294967296 is outside"},
        {R"({"small": 256})", "/small: 256 is outside the field's range (0 to 255)"},
        {R"({"big": 18446744073709551615})", "/big: 18446744073709551615 is outside"},
        {R"({"big": 9223372036854775808.0})", "/big: 9.223372036854776e+18 is outside"},
        // Fractions for whole numbers.
        {R"({"plain": 2.5})", "/plain: 2.5 is not a whole number"},
        // Declared ranges, checked after narrowing.
        {R"({"count": -3})", "/count: -3 is outside the field's range (0 to 2147483647)"},
        {R"({"radius": -0.5})", "/radius: -0.5 is outside the field's range (at least 0)"},
        // A float cannot hold it: it used to become infinity.
        {R"({"radius": 1e39})", "/radius: 1e+39 is beyond the range of a float"},
        {R"({"anything": -1e39})", "/anything: -1e+39 is beyond the range of a float"},
        // A double cannot hold it: the library refuses the whole text.
        {R"({"anything": 1e400})", "/anything: 1e400 is beyond the range of numbers"},
        {R"({"count": -1e400})", "/count: -1e400 is beyond the range of numbers"},
        // Enum values outside their names.
        {R"({"mode": "Sideways"})", R"(/mode: "Sideways" is not one of "Idle", "Spin", "Burst")"},
        {R"({"mode": 3})", R"(/mode: 3 is not one of "Idle", "Spin", "Burst")"},
        // The setter's own refusal.
        {R"({"label": "much too long"})", "/label: a label has 1 to 8 characters"},
    };
    for (auto& c : cases) {
        Gauge g;
        EXPECT_EQ(Read(c.text, g), 1) << c.text;
        EXPECT_TRUE(log.Contains(c.warning, LogLevel::Warning)) << c.text;
        EXPECT_TRUE(log.Contains("the field keeps its value", LogLevel::Warning)) << c.text;
        // The comparison covers the other fields too, so a refused value may not disturb its
        // neighbours.
        EXPECT_TRUE(g == Gauge{}) << c.text;
        // Keeps a later row from passing on this row's warning.
        Log::ClearHistory();
    }
}

TEST_F(FieldChecks, ValuesAtTheEdgesOfEachFieldAreTaken) {
    // 9223372036854775807 would round up to 2^63 as a double, so it has to be kept as an integer
    // all the way, while 12.0 is taken because it has no fraction. 3.4e38 is just below the
    // largest float.
    struct Case {
        const char* text;
        std::function<bool(const Gauge&)> holds;
    } cases[] = {
        {R"({"plain": 2147483647})", [](const Gauge& g) { return g.plain == 2147483647; }},
        {R"({"plain": -2147483648})", [](const Gauge& g) { return g.plain == INT32_MIN; }},
        {R"({"plain": 12.0})", [](const Gauge& g) { return g.plain == 12; }},
        {R"({"count": 0})", [](const Gauge& g) { return g.count == 0; }},
        {R"({"mask32": 4294967295})", [](const Gauge& g) { return g.mask32 == 4294967295u; }},
        {R"({"small": 255})", [](const Gauge& g) { return g.small == 255; }},
        {R"({"big": -9223372036854775808})", [](const Gauge& g) { return g.big == INT64_MIN; }},
        {R"({"big": 9223372036854775807})", [](const Gauge& g) { return g.big == INT64_MAX; }},
        {R"({"radius": 0})", [](const Gauge& g) { return g.radius == 0.0f; }},
        {R"({"anything": 3.4e38})", [](const Gauge& g) { return g.anything == 3.4e38f; }},
        // Too small for a double reads as zero, as it does everywhere.
        {R"({"anything": 1e-400})", [](const Gauge& g) { return g.anything == 0.0f; }},
        {R"({"mode": "Burst"})", [](const Gauge& g) { return g.mode == Mode::Burst; }},
        // An older writer's number, if it is one of the choices.
        {R"({"mode": 5})", [](const Gauge& g) { return g.mode == Mode::Burst; }},
        {R"({"label": "eight ch"})", [](const Gauge& g) { return g.label == "eight ch"; }},
    };
    for (auto& c : cases) {
        Gauge g;
        EXPECT_EQ(Read(c.text, g), 0) << c.text;
        EXPECT_TRUE(c.holds(g)) << c.text;
    }
}

TEST_F(FieldChecks, ARefusedValueDoesNotStopTheRestOfTheRead) {
    Gauge g;
    // count, radius and anything are refused and give three warnings; plain and mode stand between
    // them and are still taken.
    EXPECT_EQ(Read(R"({"count": -1, "plain": 4, "radius": 1e39, "mode": "Idle", "anything": 1e400})", g), 3);
    EXPECT_EQ(g.count, 7);
    EXPECT_EQ(g.plain, 4);
    EXPECT_EQ(g.radius, 2.5f);
    EXPECT_EQ(g.mode, Mode::Idle);
    EXPECT_EQ(g.anything, 1.0f);
}

// A value out of range is a warning, but a value of another kind ends the read with a
// ContentError.
TEST_F(FieldChecks, ContentOfTheWrongKindIsStillAnError) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {R"({"count": "x"})", "content/gauge.json: /count: expected a whole number, got a string"},
        {R"({"radius": true})", "/radius: expected a number, got true or false"},
        {R"({"mode": [1]})", R"(/mode: expected one of "Idle", "Spin", "Burst", got an array)"},
        // A number too big for a double is still a number, not a string.
        {R"({"label": 1e400})", "/label: expected a string, got a number"},
    };
    for (auto& c : cases) {
        Gauge g;
        try {
            Read(c.text, g);
            // Reached when Read returns, which means the wrong kind was accepted.
            ADD_FAILURE() << c.text << " was read";
        } catch (const ContentError& e) {
            EXPECT_NE(e.message.find(c.error), std::string::npos) << c.text << " gave: " << e.message;
        }
    }
}

TEST_F(FieldChecks, NamedEnumsAreWrittenByNameAndCopiedAsTheyAre) {
    Gauge g;
    g.mode = Mode::Burst;
    nlohmann::ordered_json out = WriteFields([&](FieldVisitor& v) { g.VisitFields(v); });
    EXPECT_EQ(out["mode"], "Burst");
    // A value with no name (set by code) is written as its number and read back as refused.
    g.mode = static_cast<Mode>(4);
    out = WriteFields([&](FieldVisitor& v) { g.VisitFields(v); });
    EXPECT_EQ(out["mode"], 4);

    Gauge src, dst;
    // Both source values differ from the defaults, Spin and 7, so dst can have them from the copy
    // alone.
    src.mode = Mode::Idle;
    src.count = 42;
    CopyFields([&](FieldVisitor& v) { src.VisitFields(v); }, [&](FieldVisitor& v) { dst.VisitFields(v); }, nullptr);
    EXPECT_EQ(dst.mode, Mode::Idle);
    EXPECT_EQ(dst.count, 42);
}

TEST_F(FieldChecks, BoundFieldsGoThroughTheSetterOnLoadAndCopy) {
    Gauge g;
    // The same value does not call the setter again.
    Read(R"({"label": "gauge"})", g);
    // The new value has to be compared with the getter's before the setter is called, so a setter
    // with side effects does not run when nothing changes.
    EXPECT_EQ(g.setterCalls, 0);
    Read(R"({"label": "dial"})", g);
    EXPECT_EQ(g.setterCalls, 1);
    EXPECT_EQ(g.label, "dial");

    // Copying a value the setter refuses (code broke the rule on the source)
    // does not put the copy into that state.
    Gauge src, dst;
    src.label = "";
    CopyFields([&](FieldVisitor& v) { src.VisitFields(v); }, [&](FieldVisitor& v) { dst.VisitFields(v); }, nullptr);
    // One call shows that the copy did offer the empty label and that the setter turned it down.
    EXPECT_EQ(dst.setterCalls, 1);
    EXPECT_EQ(dst.label, "gauge");
    EXPECT_TRUE(log.Contains("label: a label has 1 to 8 characters", LogLevel::Warning));
}

// ---- stored records -----------------------------------------------------------

struct Saved {
    std::string name;
    int count = 0;
    void VisitFields(FieldVisitor& v) {
        v("name", name);
        v("count", count, AtLeast(0));
    }
};
struct SavedList {
    std::vector<Saved> purchasedList;
    void VisitFields(FieldVisitor& v) { v("purchasedList", purchasedList); }
};

TEST_F(FieldChecks, AStoredEntryWithARefusedValueIsLeftOutAndTheRestLoads) {
    struct Case {
        // Pasted into the text unquoted, so the parser sees a raw number. 4294967299 is 2^32 + 3,
        // which cut to 32 bits is 3, a believable count that would hide the damage.
        const char* badCount;
        const char* warning;
    } cases[] = {
        {"4294967299", "/purchasedList/1/count: 4294967299 is outside"},  // used to read as 3
        {"-5", "/purchasedList/1/count: -5 is outside"},
        {"1e310", "/purchasedList/1/count: 1e310 is beyond the range of numbers"},  // used to fail the whole text
        {"0.5", "/purchasedList/1/count: 0.5 is not a whole number"},
    };
    for (auto& c : cases) {
        std::string text = std::string(R"({"purchasedList":[{"name":"Ball","count":2},{"name":"Mine","count":)") +
                           c.badCount + R"(},{"name":"Plank","count":1}]})";
        SavedList s;
        std::string error;
        // The read as a whole succeeds although one entry is bad; the last argument names the
        // source in the warnings.
        ASSERT_TRUE(FromJson(text, s, &error, "preference SpawnerData")) << c.badCount << ": " << error;
        // Three entries go in and two come out: Mine is dropped whole, not kept with a count of 0,
        // and Plank moves from index 2 to 1. The warnings still use the index in the text.
        ASSERT_EQ(s.purchasedList.size(), 2u) << c.badCount;
        EXPECT_EQ(s.purchasedList[0].name, "Ball");
        EXPECT_EQ(s.purchasedList[0].count, 2);
        EXPECT_EQ(s.purchasedList[1].name, "Plank");
        EXPECT_TRUE(log.Contains(std::string("preference SpawnerData: ") + c.warning, LogLevel::Warning))
            << c.badCount;
        EXPECT_TRUE(log.Contains("preference SpawnerData: /purchasedList/1: left out", LogLevel::Warning));
        Log::ClearHistory();
    }
}

TEST_F(FieldChecks, ContentKeepsAListElementWithARefusedValueAtItsDefault) {
    // Content is treated differently from stored records: the element with the bad count stays in
    // the list with its name and the default count of 0, and the refusal shows in the context.
    nlohmann::json j;
    std::string error;
    ASSERT_TRUE(ParseJsonText(R"({"purchasedList":[{"name":"A","count":-1},{"name":"B","count":1}]})", j, error));
    SavedList s;
    JsonReadContext ctx;
    ctx.file = "content/list.json";
    ReadFields(j, "", [&](FieldVisitor& v) { s.VisitFields(v); }, ctx);
    ASSERT_EQ(s.purchasedList.size(), 2u);
    EXPECT_EQ(s.purchasedList[0].name, "A");
    EXPECT_EQ(s.purchasedList[0].count, 0);
    EXPECT_EQ(ctx.refusals, 1);
}

// ---- parsing ------------------------------------------------------------------------

TEST_F(FieldChecks, ParsingRefusesTooDeepNestingAndNeverThrows) {
    nlohmann::json j;
    std::string error;
    // kMaxJsonDepth opening brackets and as many closing ones are exactly at the limit; the extra
    // pair around them below makes 257 levels.
    std::string deep(kMaxJsonDepth, '[');
    deep += std::string(kMaxJsonDepth, ']');
    EXPECT_TRUE(ParseJsonText(deep, j, error)) << error;
    std::string deeper = "[" + deep + "]";
    EXPECT_FALSE(ParseJsonText(deeper, j, error));
    EXPECT_NE(error.find("nested deeper than 256 levels"), std::string::npos) << error;
    // Brackets and huge numbers inside strings are text.
    ASSERT_TRUE(ParseJsonText(R"({"s": "[[[[ 1e400 \" ]"})", j, error)) << error;
    // The escaped quote must not end the string for the depth and number checks either, or the
    // bracket after it would be taken as structure.
    EXPECT_EQ(j["s"], "[[[[ 1e400 \" ]");
    // These are an empty text, an unclosed object, a huge number in an unclosed array, a minus
    // without digits, and a stray lead byte both alone and after a valid two-byte key. Nothing
    // here catches an exception, so each failure has to come back as false.
    for (const char* bad : {"", "{", "[1e400", "{\"a\":-}", "\xC3", "{\"\xC3\xA9\":\xC3}"}) {
        EXPECT_FALSE(ParseJsonText(bad, j, error)) << bad;
        // A message may quote the input, whose broken bytes must not reach it.
        EXPECT_TRUE(IsValidUtf8(error)) << error;
    }
}
}  // namespace

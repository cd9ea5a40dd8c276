// Numbers in the input map are checked as the binding's own type holds them.
#include <gtest/gtest.h>

#include "platform/input/InputMap.h"

namespace {
TEST(InputMapNumbers, ANumberTheBindingCannotHoldIsRefusedByItsPath) {
    struct Case {
        const char* entry;
        const char* error;
    } cases[] = {
        // Used to become an infinite float.
        {R"("gravity": 1e39)", "axes[0].gravity: must be a number a float can hold, not 1e+39"},
        // Used to abort the whole read with the library's error.
        {R"("scale": 1e400)", "axes[0].scale: must be a number a float can hold"},
        // Used to wrap into 0..5 (4294967298 read as 2).
        {R"("axis": 4294967298)", "axes[0].axis: must be a whole number, not 4294967298"},
        {R"("axis": 1.5)", "axes[0].axis: must be a whole number, not 1.5"},
        {R"("dead": "x")", "axes[0].dead: must be a number a float can hold"},
    };
    for (auto& c : cases) {
        InputMap m;
        std::string error;
        std::string text = std::string(R"({"axes": [{"name": "T", "source": "gamepad", )") + c.entry + "}]}";
        EXPECT_FALSE(InputMap::Parse(text, m, error)) << c.entry;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.entry << " gave: " << error;
    }
    InputMap m;
    std::string error;
    ASSERT_TRUE(InputMap::Parse(R"({"axes": [{"name": "T", "source": "gamepad", "axis": 5.0, "dead": 3.4e38}]})", m,
                                error))
        << error;
    EXPECT_EQ(m.axes[0].gamepadAxis, 5);
    EXPECT_FLOAT_EQ(m.axes[0].dead, 3.4e38f);
}
}  // namespace

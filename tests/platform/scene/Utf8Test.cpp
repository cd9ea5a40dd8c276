/*
 * Runs text through ValidUtf8 and IsValidUtf8 and compares the result with the expected bytes, one
 * replacement character for each bad byte.
 */
#include <gtest/gtest.h>

#include "platform/log/Utf8.h"

namespace {
struct Utf8Case {
    const char* label;
    std::string in;
    std::string out;
};

TEST(Utf8, KeepsWellFormedTextAndReplacesEachBadByte) {
    // U+FFFD, the replacement character, in its three-byte UTF-8 form.
    const std::string bad = "\xEF\xBF\xBD";
    const Utf8Case cases[] = {
        {"ascii", "plain text", "plain text"},
        {"two-byte", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"four-byte", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"cut after lead byte", "caf\xC3", "caf" + bad},
        {"cut inside three bytes", "\xE2\x82", bad + bad},
        {"lone continuation", "a\xA9" "b", "a" + bad + "b"},
        {"overlong slash", "\xC0\xAF", bad + bad},
        {"surrogate", "\xED\xA0\x80", bad + bad + bad},
        {"past U+10FFFF", "\xF4\x90\x80\x80", bad + bad + bad + bad},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValidUtf8(c.in), c.out) << c.label;
        EXPECT_TRUE(IsValidUtf8(ValidUtf8(c.in))) << c.label;
        // The checker must accept exactly those inputs that the repair leaves unchanged.
        EXPECT_EQ(IsValidUtf8(c.in), c.in == c.out) << c.label;
    }
}
}  // namespace

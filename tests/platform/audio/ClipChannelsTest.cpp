// A clip is mono or stereo; any other channel count is a programming error
// that leaves a silent clip rather than one read with the wrong stride.
#include <gtest/gtest.h>

#include "platform/audio/AudioClip.h"
#include "platform/log/Check.h"

namespace {
TEST(ClipChannels, MonoAndStereoKeepTheirSamplesAndOtherCountsLeaveASilentClip) {
    struct Row {
        int channels;
        int64_t frames;
        bool refused;
    } rows[] = {{1, 6, false}, {2, 3, false}, {0, 0, true}, {3, 0, true}, {-2, 0, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.channels);
        CheckCapture checks;
        AudioClip clip(std::vector<float>(6, 0.5f), r.channels);
        EXPECT_EQ(checks.Count(), r.refused ? 1 : 0);
        EXPECT_EQ(clip.Frames(), r.frames);
        EXPECT_EQ(clip.Channels(), r.refused ? 1 : r.channels);
        EXPECT_EQ(clip.Samples().size(), r.refused ? 0u : 6u);
    }
}
}  // namespace

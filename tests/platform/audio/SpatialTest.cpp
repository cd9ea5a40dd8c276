// Distance attenuation and stereo pan relative to the listener.
#include <gtest/gtest.h>

#include <limits>

#include "platform/audio/Spatial.h"

namespace {

TEST(Spatial, DistanceGainIsFullUpToMinThenFallsAndHoldsPastMax) {
    SpatialSettings s{1.0f, 2.0f, 20.0f};
    struct Case {
        float distance, gain;
    };
    for (Case c : {Case{0.0f, 1.0f}, Case{2.0f, 1.0f}, Case{4.0f, 0.5f}, Case{10.0f, 0.2f}, Case{20.0f, 0.1f},
                   Case{500.0f, 0.1f}, Case{std::numeric_limits<float>::infinity(), 0.1f}}) {
        EXPECT_NEAR(DistanceGain(c.distance, s), c.gain, 1e-5f) << "at " << c.distance;
    }
    // A bad authored range is mended, not trusted.
    EXPECT_NEAR(DistanceGain(5.0f, {1.0f, -3.0f, 0.0f}), 1.0f, 1e-5f);
    EXPECT_GT(DistanceGain(5.0f, {1.0f, std::numeric_limits<float>::quiet_NaN(), 10.0f}), 0.0f);
}

TEST(Spatial, APlainTwoDSoundIgnoresTheListener) {
    ListenerPose l{{10, 0, 0}, Quaternion::Euler({0, 90, 0})};
    StereoGains g = SpatialGains({100, 0, 50}, l, {0.0f, 1.0f, 500.0f});
    EXPECT_EQ(g.left, 1.0f);
    EXPECT_EQ(g.right, 1.0f);
}

TEST(Spatial, PanFollowsTheListenersEars) {
    SpatialSettings s{1.0f, 1.0f, 500.0f};
    ListenerPose ahead;  // at the origin, facing +z: +x is the right ear
    StereoGains centre = SpatialGains({0, 0, 1}, ahead, s);
    EXPECT_NEAR(centre.left, 1.0f, 1e-4f);
    EXPECT_NEAR(centre.right, 1.0f, 1e-4f);
    StereoGains right = SpatialGains({1, 0, 0}, ahead, s);
    EXPECT_GT(right.right, 1.2f);
    EXPECT_LT(right.left, 0.4f);
    EXPECT_GT(right.left, 0.0f) << "the far ear keeps a little";
    // Turned round, the listener hears the same sound on the other side.
    ListenerPose turned{{0, 0, 0}, Quaternion::Euler({0, 180, 0})};
    StereoGains flipped = SpatialGains({1, 0, 0}, turned, s);
    EXPECT_NEAR(flipped.left, right.right, 1e-4f);
    EXPECT_NEAR(flipped.right, right.left, 1e-4f);
    // A sound right on the listener is centred, not NaN.
    StereoGains onTop = SpatialGains({0, 0, 0}, ahead, s);
    EXPECT_NEAR(onTop.left, 1.0f, 1e-4f);
    EXPECT_NEAR(onTop.right, 1.0f, 1e-4f);
}

TEST(Spatial, BlendMixesTheTwoDAndThreeDGains) {
    ListenerPose l;
    Vector3 far{0, 0, 8};
    EXPECT_NEAR(SpatialGains(far, l, {1.0f, 1.0f, 500.0f}).left, 0.125f, 1e-4f);
    EXPECT_NEAR(SpatialGains(far, l, {0.5f, 1.0f, 500.0f}).left, 0.5625f, 1e-4f);
    EXPECT_EQ(SpatialGains(far, l, {std::numeric_limits<float>::quiet_NaN(), 1.0f, 500.0f}).left, 1.0f);
}

}  // namespace

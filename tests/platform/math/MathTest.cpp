/*
 * Pins down the conventions and edge cases of the math types: rotation order and direction, angle
 * ranges, the thresholds below which a result becomes zero, clamping, and bounds, matrix, layer
 * and colour arithmetic. Each test calls the library directly and shares only a tolerance and a
 * vector comparison, so the tests can run in any order. Tolerant checks are used where rounding is
 * expected, and exact ones where a special case must give a fixed value.
 */
#include <gtest/gtest.h>

#include "platform/math/Math.h"

namespace {
constexpr float kTol = 1e-4f;

// Compares per component, so a failure shows which axis is off. Vector3's own == is exact and
// would fail on plain rounding error.
void ExpectNear(Vector3 a, Vector3 b, float tol = kTol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Euler, TurnsAboutZThenXThenYAboutWorldAxes) {
    // 30 about world Z, then 30 about world Y.
    Quaternion q = Quaternion::Euler(0, 30, 30);
    // In a quaternion product the right factor acts first, so this turns about Z and then about Y.
    Quaternion expected = Quaternion::AngleAxis(30, Vector3::up()) * Quaternion::AngleAxis(30, Vector3::forward());
    // The absolute value is needed because q and -q describe the same rotation, and their dot
    // product is then -1.
    EXPECT_NEAR(std::fabs(Quaternion::Dot(q, expected)), 1.0f, 1e-6f);
    // Right (+x) turned 30 about Z rises to (cos30, sin30, 0), then about Y tips towards -z.
    Vector3 r = q * Vector3::right();
    // With c = 0.866 and s = 0.5 the expected vector is about (0.75, 0.5, -0.433).
    float c = std::cos(30 * Mathf::Deg2Rad), s = std::sin(30 * Mathf::Deg2Rad);
    ExpectNear(r, {c * c, s, -c * s});
}

// Angles come back wrapped, so -10 reads as 350 and 370 as 10. The last row sits at the pole,
// where a pitch of 90 makes yaw and roll turn about the same line and the split between them has
// to be chosen.
TEST(Euler, ReadsBackInZeroTo360) {
    struct Case {
        Vector3 in, out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},         {{10, 20, 30}, {10, 20, 30}}, {{-10, 0, 0}, {350, 0, 0}},
        {{0, -90, 0}, {0, 270, 0}},     {{0, 370, 0}, {0, 10, 0}},    {{45, 200, 300}, {45, 200, 300}},
        {{90, 0, 0}, {90, 0, 0}},
    };
    for (auto& c : cases) {
        Vector3 e = Quaternion::Euler(c.in).EulerAngles();
        ExpectNear(e, c.out, 2e-3f);
        // The upper bound is strict: a tiny negative angle such as -1e-6 rounds to exactly 360 in
        // float when 360 is added, and must read as 0 instead.
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
        }
    }
}

TEST(Rotation, ForwardTurnsRightAboutUp) {
    ExpectNear(Quaternion::AngleAxis(90, Vector3::up()) * Vector3::forward(), Vector3::right());
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right());
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3::down());
}

TEST(Rotation, LookRotationFacesTheDirectionWithUpKept) {
    // The direction is not of unit length, so it has to be normalised on the way. It is level,
    // which is why up can be kept exactly; a zero direction gives identity.
    Quaternion q = Quaternion::LookRotation({1, 0, 1}, Vector3::up());
    ExpectNear(q * Vector3::forward(), Vector3(1, 0, 1).Normalized());
    ExpectNear(q * Vector3::up(), Vector3::up());
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
    // Forward parallel to up still faces forward.
    ExpectNear(Quaternion::LookRotation(Vector3::up(), Vector3::up()) * Vector3::forward(), Vector3::up());
}

TEST(Rotation, FromToRotationTakesOneDirectionOntoAnother) {
    ExpectNear(Quaternion::FromToRotation({1, 0, 0}, {0, 1, 0}) * Vector3(1, 0, 0), {0, 1, 0});
    // Opposite directions have a zero cross product and so no natural axis. Any perpendicular axis
    // will do, hence only the turned vector is checked.
    ExpectNear(Quaternion::FromToRotation({0, 0, 1}, {0, 0, -1}) * Vector3(0, 0, 1), {0, 0, -1});
    EXPECT_EQ(Quaternion::FromToRotation({0, 2, 0}, {0, 5, 0}), Quaternion::identity());
}

// The dot product is the cosine of half the angle. For 0.1 degrees it is about 0.9999996, above
// the limit, and reads as 0; for 0.2 degrees it is about 0.9999985 and counts. The limit lies near
// 0.16 degrees.
TEST(Rotation, AngleBetweenRotationsHasTheCappedDotThreshold) {
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 90, 0)), 90.0f, 1e-3f);
    // A difference whose |dot| is above 0.999999 reads as 0.
    EXPECT_EQ(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 0.1f, 0)), 0.0f);
    EXPECT_GT(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 0.2f, 0)), 0.0f);
}

TEST(Rotation, SlerpAndLerpMeetHalfway) {
    Quaternion a = Quaternion::identity(), b = Quaternion::Euler(0, 90, 0);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)), 0.0f, 0.05f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0)), 0.0f, 0.05f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Slerp(a, b, 2.0f), b), 0.0f, 0.05f);  // clamped
    EXPECT_NEAR(Quaternion::Angle(Quaternion::RotateTowards(a, b, 30), Quaternion::Euler(0, 30, 0)), 0.0f, 0.05f);
}

// Lengths of 1e-4 give squared lengths of 1e-8 and a product of 1e-16, under the limit. Lengths of
// 1e-3 give 1e-12, which is still measured.
TEST(Vector, AngleIsZeroForTinyVectors) {
    EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {0, 1, 0}), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {-1, 0, 0}), 180.0f, 1e-3f);
    // Product of squared lengths below 1e-15.
    EXPECT_EQ(Vector3::Angle({1e-4f, 0, 0}, {0, 1e-4f, 0}), 0.0f);
    EXPECT_NEAR(Vector3::Angle({1e-3f, 0, 0}, {0, 1e-3f, 0}), 90.0f, 1e-2f);
}

TEST(Vector, SignedAngleFollowsTheAxis) {
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::left(), Vector3::up()), -90.0f, 1e-4f);
}

TEST(Vector, NormaliseGivesZeroBelowThreshold) {
    EXPECT_EQ(Vector3(1e-6f, 0, 0).Normalized(), Vector3::zero());
    ExpectNear(Vector3(2e-5f, 0, 0).Normalized(), {1, 0, 0});
    ExpectNear(Vector3(3, 0, 4).Normalized(), {0.6f, 0, 0.8f});
    EXPECT_EQ(Vector2(0, 1e-6f).Normalized(), Vector2::zero());
}

// Infinity must equal itself. A comparison based on the difference would fail here, since infinity
// minus infinity is NaN.
TEST(Vector, ComparisonIsExactAndInfinityMarksNoPoint) {
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3));
    EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1, 2, 3.000001f));
    Vector3 inf = Vector3::positiveInfinity();
    EXPECT_TRUE(inf == Vector3::positiveInfinity());
    EXPECT_FALSE(inf.IsFinite());
}

// InverseLerp over an empty range returns 0 where the plain formula would divide by zero.
// DeltaAngle takes the short way round: 10 - 350 = -340, plus 360 is 20. Sign counts zero as
// positive, and MoveTowards stops at the target.
TEST(Scalar, ClampLerpAndAngles) {
    EXPECT_EQ(Mathf::Clamp(5.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(Mathf::Clamp(-5, 0, 3), 0);
    EXPECT_EQ(Mathf::Lerp(0, 10, 1.5f), 10.0f);
    EXPECT_EQ(Mathf::LerpUnclamped(0, 10, 1.5f), 15.0f);
    EXPECT_EQ(Mathf::InverseLerp(2, 2, 5), 0.0f);
    EXPECT_NEAR(Mathf::DeltaAngle(350, 10), 20.0f, 1e-4f);
    EXPECT_NEAR(Mathf::DeltaAngle(10, 350), -20.0f, 1e-4f);
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::MoveTowards(0, 10, 3), 3.0f);
    EXPECT_EQ(Mathf::MoveTowards(9, 10, 3), 10.0f);
}

TEST(BoundsTest, EncapsulateContainsAndRays) {
    // The arguments are centre and full size, so the box first spans -1 to 1. Taking in x = 3
    // moves only that face, and a ray from x = -5 still enters at x = -1, 4 units away.
    Bounds b({0, 0, 0}, {2, 2, 2});
    b.Encapsulate(Vector3{3, 0, 0});
    EXPECT_EQ(b.min(), Vector3(-1, -1, -1));
    EXPECT_EQ(b.max(), Vector3(3, 1, 1));
    EXPECT_TRUE(b.Contains({2.5f, 0, 0}));
    EXPECT_FALSE(b.Contains({3.5f, 0, 0}));
    float d = 0;
    ASSERT_TRUE(b.IntersectRay(Ray({-5, 0, 0}, {1, 0, 0}), d));
    EXPECT_NEAR(d, 4.0f, 1e-5f);
    EXPECT_FALSE(b.IntersectRay(Ray({-5, 5, 0}, {1, 0, 0}), d));
}

// Scale and rotation leave the origin in place, so it must land exactly on the translation.
TEST(MatrixTest, TrsAndInverseRoundTrip) {
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(10, 20, 30), {2, 2, 2});
    Vector3 p{0.5f, -1, 4};
    ExpectNear(m.Inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p);
    ExpectNear(m.MultiplyPoint3x4(Vector3::zero()), {1, 2, 3});
}

TEST(Layers, NamesAndMasks) {
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(LayerMask::NameToLayer("nope"), -1);
    EXPECT_FALSE(LayerMask::DefaultQuery().Contains(2));
    EXPECT_TRUE(LayerMask::DefaultQuery().Contains(5));
    // Layers are bit positions: 1 for layer 0 plus 32 for layer 5 gives 33.
    EXPECT_EQ(LayerMask::GetMask({"Default", "Preview"}).value, (1u << 0) | (1u << 5));
}

TEST(ColorTest, TintsMultiplyPerChannel) {
    Color c = Color(0.5f, 1, 1) * Color(1, 0.5f, 0.2f);
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.g, 0.5f);
    EXPECT_FLOAT_EQ(c.b, 0.2f);
}
}  // namespace

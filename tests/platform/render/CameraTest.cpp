#include <gtest/gtest.h>

#include "RenderFixture.h"

namespace {

class CameraMath : public SceneFixture {};

TEST_F(CameraMath, ScreenCentreRayLooksAlongTheCamerasForwardAxis) {
    Camera* cam = AddCamera({1, 2, 3});
    cam->GetTransform().SetEulerAngles({0, 90, 0});  // now looking along +x
    Screen::Set(320, 240);
    Ray r = cam->ScreenCentreRay();
    EXPECT_NEAR(r.direction.x, 1, 1e-4f);
    EXPECT_NEAR(r.direction.y, 0, 1e-4f);
    EXPECT_NEAR(r.origin.x, 1 + cam->nearClipPlane, 1e-3f);
    // Odd sizes use integer halves: pixel 160 of 321 is a little left of centre.
    Screen::Set(321, 241);
    Ray odd = cam->ScreenCentreRay();
    EXPECT_GT(odd.direction.z, 0);  // left of a camera looking along +x is +z
    EXPECT_LT(odd.direction.y, 0);  // and below the middle row
}

TEST_F(CameraMath, ScreenPointsAndRaysAgreeForBothProjections) {
    struct Case {
        bool ortho;
        Vector3 position;
        Vector3 euler;
        Vector3 world;
    };
    const Case cases[] = {
        {false, {0, 0, -5}, {0, 0, 0}, {1, 0.5f, 2}},
        {false, {3, 4, -2}, {30, -20, 0}, {2, 1, 6}},
        {true, {0, 0, -5}, {0, 0, 0}, {-2, 1.5f, 7}},
        {true, {1, 5, 0}, {90, 0, 0}, {2, 0, 1}},  // looking straight down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "ortho " << c.ortho << " euler " << c.euler.x << "," << c.euler.y);
        Camera* cam = AddCamera(c.position);
        cam->orthographic = c.ortho;
        cam->GetTransform().SetEulerAngles(c.euler);
        Vector3 s = cam->WorldToScreenPoint(c.world);
        EXPECT_GT(s.z, 0);
        Ray r = cam->ScreenPointToRay(s);
        // The ray through the point's pixel passes through the point.
        Vector3 toPoint = c.world - r.origin;
        float along = Vector3::Dot(toPoint, r.direction);
        EXPECT_NEAR(Vector3::Distance(r.GetPoint(along), c.world), 0, 1e-3f);
        // And the projection matrix puts it on the same pixel.
        Vector3 ndc = cam->ViewProjection().MultiplyPoint(c.world);
        EXPECT_NEAR((ndc.x * 0.5f + 0.5f) * cam->PixelWidth(), s.x, 0.05f);
        EXPECT_NEAR((ndc.y * 0.5f + 0.5f) * cam->PixelHeight(), s.y, 0.05f);
        EXPECT_GT(ndc.z, -1);
        EXPECT_LT(ndc.z, 1);
    }
}

TEST_F(CameraMath, PointsBehindTheCameraHaveNegativeDepth) {
    Camera* cam = AddCamera({0, 0, 0});
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -3}).z, 0);
    Vector3 right = cam->WorldToScreenPoint({1, 0, 4});
    EXPECT_GT(right.x, cam->PixelWidth() / 2.0f);  // +x is to the right on screen
    Vector3 up = cam->WorldToScreenPoint({0, 1, 4});
    EXPECT_GT(up.y, cam->PixelHeight() / 2.0f);  // screen y grows upwards
}

TEST_F(CameraMath, TargetSizeDrivesPixelSizeAndAspect) {
    Camera* cam = AddCamera();
    RenderTarget target(256, 128);
    cam->targetTexture = &target;
    EXPECT_EQ(cam->PixelWidth(), 256);
    EXPECT_FLOAT_EQ(cam->Aspect(), 2.0f);
    Texture out;
    // Nothing was drawn (and there is no GPU here): transparent black of the target's size.
    EXPECT_FALSE(target.ReadPixels(out));
    EXPECT_EQ(out.Width(), 256);
    EXPECT_EQ(out.GetPixel(10, 10), Color::clear());
}

class CameraChoice : public SceneFixture {};

TEST_F(CameraChoice, MainPrefersTheTaggedCameraElseTheFirstEnabledOne) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* first = AddCamera({0, 0, 0}, "Untagged");
    Camera* second = AddCamera({0, 0, 0}, "Untagged");
    EXPECT_EQ(Camera::Main(), first);
    Camera* tagged = AddCamera({0, 0, 0}, "MainCamera");
    EXPECT_EQ(Camera::Main(), tagged);
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), first);
    first->Owner().SetActive(false);
    EXPECT_EQ(Camera::Main(), second);
    engine->DestroyNow(&second->Owner());
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraChoice, AllCamerasRunByDepthThenCreationOrder) {
    Camera* a = AddCamera({0, 0, 0}, "Untagged");
    Camera* b = AddCamera({0, 0, 0}, "Untagged");
    Camera* c = AddCamera({0, 0, 0}, "Untagged");
    a->depth = 5;
    c->depth = -1;
    EXPECT_EQ(Camera::AllCameras(), (std::vector<Camera*>{c, b, a}));
}

}  // namespace

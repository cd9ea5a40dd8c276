// The platform in the middle of the level is reached by a ramp on either
// side: walking up one must carry the character (and the NPCs, along the
// navigation mesh) onto the platform's top without a step to bump into.
#include <cmath>

#include "platform/nav/NavMesh.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/Physics.h"
#include "platform/scene/SceneObject.h"
#include "support/SpawnerRig.h"

namespace {
class Ramps : public SpawnerRig {
protected:
    void SetUp() override {
        SpawnerRig::SetUp();
        engine->AddModule(std::make_unique<NavigationSystem>());
        ASSERT_TRUE(engine->LoadSceneNow(1));
        engine->RunFrames(2, 1.0f / 60.0f);
    }
    SceneObject* At(std::string_view path) {
        SceneObject* o = engine->Find(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    // The height of the first static surface straight below a point.
    static float SurfaceBelow(Vector3 p) {
        RaycastHit hit;
        return Physics::Raycast(p + Vector3{0, 3, 0}, Vector3::down(), hit, 20) ? hit.point.y : -1000.0f;
    }
};

TEST_F(Ramps, EachRampRunsFromTheGroundToThePlatformsTopWithoutAStep) {
    SceneObject* platform = At("Level/Platform");
    ASSERT_NE(platform, nullptr);
    const Transform& pt = platform->GetTransform();
    const float top = pt.TransformPoint({0, 0.5f, 0}).y;
    const float nearFace = pt.TransformPoint({0, 0, -0.5f}).z, farFace = pt.TransformPoint({0, 0, 0.5f}).z;
    struct Case {
        const char* path;
        float highEnd;  // the ramp's local z at its upper end
        float face;     // the platform face it leads to
    };
    for (const Case& c : {Case{"Level/RampUp", 0.5f, nearFace}, Case{"Level/RampDown", -0.5f, farFace}}) {
        SCOPED_TRACE(c.path);
        SceneObject* ramp = At(c.path);
        ASSERT_NE(ramp, nullptr);
        const Transform& rt = ramp->GetTransform();
        // The middle of the walking surface's two ends.
        const Vector3 high = rt.TransformPoint({0, 0.5f, c.highEnd});
        const Vector3 low = rt.TransformPoint({0, 0.5f, -c.highEnd});
        EXPECT_NEAR(high.y, top, 0.03f) << "the upper end meets the platform's top";
        EXPECT_NEAR(high.z, c.face, 0.1f) << "the upper end reaches the platform's face";
        EXPECT_NEAR(low.y, 0.0f, 0.03f) << "the lower end lies on the ground";
        // Walking the ramp's middle line up: the surface underfoot never jumps
        // up by more than a stair the character walks over (a few centimetres).
        float last = SurfaceBelow(low + (low - high).Normalized() * 0.5f);
        const Vector3 beyond = high + (high - low).Normalized() * 1.0f;
        for (int i = 1; i <= 60; ++i) {
            const Vector3 p = Vector3::Lerp(low, beyond, i / 60.0f);
            const float y = SurfaceBelow(p);
            EXPECT_LT(y - last, 0.15f) << "a step up at z " << p.z;
            last = y;
        }
        EXPECT_NEAR(last, top, 0.03f) << "the walk ends on the platform";
    }
}

TEST_F(Ramps, TheNavigationMeshLeadsFromTheGroundOntoThePlatform) {
    auto* nav = engine->Module<NavigationSystem>();
    ASSERT_TRUE(nav->Bake());
    SceneObject* platform = At("Level/Platform");
    ASSERT_NE(platform, nullptr);
    const Vector3 onTop = platform->GetTransform().TransformPoint({0, 0.5f, 0});
    for (Vector3 from : {Vector3{10, 0, -30}, Vector3{10, 0, 9}}) {
        NavPath path;
        ASSERT_TRUE(NavMesh::CalculatePath(from, onTop, path)) << from.z;
        EXPECT_EQ(path.status, NavPathStatus::Complete) << "from z " << from.z;
        ASSERT_FALSE(path.corners.empty());
        EXPECT_NEAR(path.corners.back().y, onTop.y, 0.3f);
    }
}
}  // namespace

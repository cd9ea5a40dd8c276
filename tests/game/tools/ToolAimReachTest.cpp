// The tools' aim from a third-person camera's height: the swept box meets
// the ground a few metres ahead, yet an object the crosshair is on within
// the tools' reach is the one aimed; the ground the crosshair rests on in
// front of an object, and a wall between, still keep it out of the aim.
#include "ToolRig.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"

namespace {
class ToolAimReach : public ToolRig {
protected:
    // A static wall (scenery: a collider without a body) across the view.
    void Wall(Vector3 at, Vector3 size) {
        SceneObject* w = engine->CreateObject("Wall");
        w->GetTransform().SetPosition(at);
        w->AddComponent<BoxCollider>()->SetSize(size);
        Frames(1);
    }
};

TEST_F(ToolAimReach, AnObjectUnderTheCrosshairBeyondWhereTheBoxMeetsTheGroundIsAimed) {
    struct Case {
        const char* what;
        Vector3 camera;
        Vector3 object;  // a crate's centre, standing on the ground
    };
    const Case cases[] = {
        {"shoulder height, 5 m out", {0, 2.2f, 0}, {0, 0.5f, 5.3f}},
        {"a little lower, 5 m out and to the right", {0, 2.0f, 0}, {0.8f, 0.5f, 5.4f}},
        {"lower still, 5 m out and to the left", {0, 1.9f, 0}, {-0.5f, 0.5f, 5.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera->GetTransform().SetPosition(c.camera);
        Look(kSky);
        SceneObject* crate = Place("templates/props/wooden_crate", c.object);
        // The box that the sweep pushes really does meet the ground first.
        RaycastHit first;
        const Vector3 dir = (c.object - c.camera).Normalized();
        ASSERT_TRUE(Physics::BoxCast(c.camera, Vector3::one(), dir, first, Quaternion::identity(), ObjectTool::kReach,
                                     aim->obstacleMask));
        ASSERT_NE(first.Object(), crate) << "a case where the ground comes first";
        Look(kGroundAhead);  // touch something else first, as the aim's rule wants
        Look(c.object);
        EXPECT_TRUE(Outlined(crate));
        EXPECT_EQ(aim->obj.Get(), crate->GetComponent<ObjectForSpawn>());
        Ref<SceneObject> gone(crate);
        Destroy(crate);
        Frames(1);
        ASSERT_EQ(gone.Get(), nullptr);
    }
}

TEST_F(ToolAimReach, GroundOrAWallInFrontOfAnObjectKeepsItOutOfTheAim) {
    camera->GetTransform().SetPosition({0, 2.2f, 0});
    Look(kSky);
    SceneObject* crate = Place("templates/props/wooden_crate", {0, 0.5f, 4.5f});
    // The crosshair on the ground a metre short of the crate: the ground is aimed at, not the crate.
    Look({0, 0, 3.0f});
    EXPECT_FALSE(Outlined(crate));
    EXPECT_EQ(aim->obj.Get(), nullptr);
    Look({0, 0.5f, 4.5f});
    ASSERT_TRUE(Outlined(crate)) << "on the crate it is aimed";
    // A wall between the camera and the crate hides it.
    Look(kSky);
    Wall({0, 1.5f, 2.5f}, {6, 3, 0.3f});
    Look({0, 0.5f, 4.5f});
    EXPECT_FALSE(Outlined(crate));
    EXPECT_EQ(aim->obj.Get(), nullptr);
}

TEST_F(ToolAimReach, TheRemoverTakesAnObjectAimedOverTheGround) {
    camera->GetTransform().SetPosition({0, 2.2f, 0});
    Look(kSky);
    spawner->SelectToolType(1);
    SceneObject* crate = Place("templates/props/wooden_crate", {0, 0.5f, 5.3f});
    Look(kGroundAhead);
    Look({0, 0.5f, 5.3f});
    ASSERT_TRUE(Outlined(crate));
    Ref<SceneObject> held(crate);
    spawner->UseTool();
    Frames(2);
    EXPECT_EQ(held.Get(), nullptr) << "removed";
}
}  // namespace

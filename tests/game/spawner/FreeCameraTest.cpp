// The free camera flies as a sphere that stays out of static scenery.
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsBody.h"
#include "game/FreeCamera.h"
#include "support/PlayedLevel.h"

namespace {
class FreeCameraTest : public PlayedLevel {
protected:
    void SetUp() override {
        PlayedLevel::SetUp();
        Build();
        cam = camera->AddComponent<FreeCamera>();
        cam->drivesSpawner = false;
        Frames(1);
    }
    void Hold(const char* key, float seconds) {
        input->Inject(InputEvent::Key(key, true));
        engine->Advance(seconds);
        input->Inject(InputEvent::Key(key, false));
        Frames(1);
    }
    SceneObject* Wall(Vector3 at, Vector3 scale, bool withBody = false) {
        SceneObject* w = engine->CreateObject("Wall");
        w->GetTransform().SetPosition(at);
        w->GetTransform().SetLocalScale(scale);
        w->AddComponent<BoxCollider>();
        if (withBody) w->AddComponent<PhysicsBody>()->SetKinematic(true);
        Frames(1);
        return w;
    }
    Vector3 At() const { return camera->GetTransform().Position(); }
    FreeCamera* cam = nullptr;
};

TEST_F(FreeCameraTest, FlyingDownStopsAboveTheGround) {
    Hold("c", 2.0f);  // 8 units a second: far below the ground's top at y = 0 without the check
    EXPECT_GE(At().y, cam->radius * 0.9f);
    EXPECT_LT(At().y, cam->radius + 0.1f) << "it got down to the ground";
}

TEST_F(FreeCameraTest, FlyingIntoAWallStopsAtItAndSlidesAlongIt) {
    Wall({0, 1, 3.5f}, {20, 4, 1});  // near face at z = 3
    camera->GetTransform().LookAt({3, 1, 3});  // forward runs 45 degrees into the wall
    cam->OnStart();                            // take the new heading
    Hold("w", 1.0f);
    EXPECT_LE(At().z, 3.0f - cam->radius * 0.9f);
    EXPECT_GT(At().z, 3.0f - cam->radius - 0.1f);
    EXPECT_GT(At().x, 3.0f) << "it slid along the wall instead of stopping dead";
}

TEST_F(FreeCameraTest, BodiesDoNotStopItAndItCanBeSwitchedOff) {
    Wall({0, 1, 3.5f}, {20, 4, 1}, true);  // a kinematic body, not scenery
    camera->GetTransform().LookAt({0, 1, 10});
    cam->OnStart();
    Hold("w", 1.0f);
    EXPECT_GT(At().z, 5.0f);
    cam->collides = false;
    Hold("c", 2.0f);
    EXPECT_LT(At().y, -1.0f);
}
}  // namespace

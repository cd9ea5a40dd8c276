// The free camera is a sphere kept out of static scenery. A sweep passes
// through what the sphere already touches where it starts, so a camera
// taken over low (behind a shrunk character, a hand's breadth over the
// ground) must still not fly down through the ground.
#include "game/FreeCamera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "support/GameFixture.h"

namespace {
class FreeCameraLow : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine->AddModule(std::make_unique<PhysicsWorld>());
        SceneObject* ground = engine->CreateObject("Ground");
        ground->GetTransform().SetPosition({0, -0.5f, 0});
        ground->GetTransform().SetLocalScale({40, 1, 40});
        ground->AddComponent<BoxCollider>();
        SceneObject* wall = engine->CreateObject("Wall");
        wall->GetTransform().SetPosition({0, 2, 5});
        wall->GetTransform().SetLocalScale({10, 4, 1});
        wall->AddComponent<BoxCollider>();
        SceneObject* cam = engine->CreateObject("Main Camera");
        cam->AddComponent<Camera>();
        free = cam->AddComponent<FreeCamera>();
        free->drivesSpawner = false;
        engine->Frame(1.0f / 60.0f);
    }
    FreeCamera* free = nullptr;
};

TEST_F(FreeCameraLow, ACameraStartingInsideItsRadiusOfTheGroundOrAWallDoesNotFlyThroughIt) {
    struct Case {
        const char* name;
        Vector3 from, delta;
        bool (*stayed)(Vector3);
    };
    const Case cases[] = {
        {"down from just over the ground", {0, 0.1f, 0}, {0, -3, 0}, [](Vector3 p) { return p.y >= 0.0f; }},
        {"down and forward over the ground", {0, 0.2f, -2}, {0, -2, 1}, [](Vector3 p) { return p.y >= 0.0f; }},
        {"into a wall it stands against", {0, 1.5f, 4.35f}, {0, 0, 3}, [](Vector3 p) { return p.z <= 4.5f; }},
        {"clear of everything: flies all the way", {0, 2, -3}, {1, 0, 0}, [](Vector3 p) { return p.x > 0.99f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        free->GetTransform().SetPosition(c.from);
        for (int i = 0; i < 10; ++i) free->Fly(c.delta * 0.1f);
        Vector3 p = free->GetTransform().Position();
        EXPECT_TRUE(c.stayed(p)) << p.x << ", " << p.y << ", " << p.z;
    }
}
}  // namespace

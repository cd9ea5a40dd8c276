// The spawner's preview seen from a camera close to the ground: the box it
// sweeps along the aim starts inside the ground, which a sweep passes
// through. The preview (and what is spawned there) must still stand on the
// ground, not ten metres down the aim under the floor.
#include "support/SpawnerRig.h"

namespace {
class SpawnerNearGround : public SpawnerRig {};

TEST_F(SpawnerNearGround, PreviewAndSpawnStandOnTheGroundWhenTheCameraIsLowerThanTheBoxIsTall) {
    Build();
    spawner->SelectItemToSpawn(Entry("Wooden Crate"), true);
    Frames(1);
    struct Case {
        float height;  // of the camera above the ground
        Vector3 at;    // where it looks
    };
    // The last two look so steeply down that the aim's ray, which starts at
    // the near plane, starts inside the ground.
    for (Case c : {Case{0.3f, {0, 0, 1.5f}}, Case{0.45f, {0.5f, 0, 2}}, Case{0.2f, {0, 0, 0.6f}},
                   Case{0.2f, {0, 0, 0.1f}}, Case{0.26f, {0.06f, 0, 0.15f}}}) {
        SCOPED_TRACE(c.height);
        camera->GetTransform().SetPosition({0, c.height, 0});
        Aim(c.at);
        Frames(2);
        Vector3 p = spawner->previewObject->GetTransform().Position();
        EXPECT_GT(p.y, -0.05f) << "the preview sank into the ground";
        EXPECT_LT(p.z, c.at.z + 1.0f) << "the preview went on past where the aim meets the ground";
    }
    spawner->SpawnObject();
    engine->Advance(1.0f);
    ASSERT_EQ(CountNamed("Wooden Crate"), 1);
    for (int i = 0; i < engine->ActiveScene().RootCount(); ++i) {
        SceneObject* o = engine->ActiveScene().Root(i);
        if (o->name == "Wooden Crate" && o->Layer() == 0) {
            EXPECT_GT(o->GetTransform().Position().y, -0.05f);
        }
    }
}
}  // namespace

// A weapon held by a grown or shrunk character grows or shrinks with it in
// its hand; dropped, it is the weapon it was: a sixteenth-size rifle is a
// splinter that slips through the ground, a sixteen-fold one a beam that
// sinks into it.
#include "game/weapons/WeaponWorld.h"

namespace {
class DroppedWeapon : public WeaponWorld {};

TEST_F(DroppedWeapon, ComesBackToItsOwnSizeWhateverTheSizeOfTheHandThatDropsIt) {
    for (float size : {0.0625f, 0.5f, 16.0f}) {
        SCOPED_TRACE(size);
        InteractiveWeapon* w = Held("burst_rifle");
        ASSERT_TRUE(w);
        Vector3 own = w->GetTransform().LossyScale();
        player->GetTransform().SetLocalScale({size, size, size});
        Run(0.2f);
        EXPECT_NEAR(w->GetTransform().LossyScale().x, own.x * size, own.x * size * 0.01f) << "in the hand it has the hand's size";
        Ref<SceneObject> dropped(&w->Owner());
        shoot->DropActiveWeapon();
        EXPECT_EQ(w->GetTransform().Parent(), nullptr);
        EXPECT_NEAR(w->GetTransform().LossyScale().x, own.x, 1e-4f);
        EXPECT_NEAR(w->GetTransform().LossyScale().z, own.z, 1e-4f);
        float lowest = 100;
        for (int i = 0; i < 120 && dropped; ++i) {
            engine->Frame(kFrame);
            lowest = std::min(lowest, dropped->GetTransform().Position().y);
        }
        EXPECT_GT(lowest, -0.1f) << "it lies on the ground";
        player->GetTransform().SetLocalScale({1, 1, 1});
        engine->DestroyNow(&w->Owner());
        Run(0.2f);
    }
}
TEST_F(DroppedWeapon, FallsFromWhereItIsLetGoInsteadOfFlyingOnWithTheHandsSwing) {
    InteractiveWeapon* w = Held("pistol");
    ASSERT_TRUE(w);
    Run(0.2f);
    // A hand that swings fast (a grown character's, or one carried off by a
    // blast): the held weapon's body follows it at that speed.
    for (int i = 0; i < 3; ++i) {
        player->GetTransform().SetPosition(player->GetTransform().Position() + Vector3{0, 0.8f, 0});
        engine->Frame(kFrame);
    }
    PhysicsBody* weaponBody = w->GetComponent<PhysicsBody>();
    ASSERT_TRUE(weaponBody);
    Ref<SceneObject> dropped(&w->Owner());
    shoot->DropActiveWeapon();
    EXPECT_LT(weaponBody->Velocity().Magnitude(), 0.01f) << "let go, it starts at rest";
    float lowest = 100;
    for (int i = 0; i < 120 && dropped; ++i) {
        engine->Frame(kFrame);
        lowest = std::min(lowest, dropped->GetTransform().Position().y);
    }
    EXPECT_GT(lowest, -0.1f) << "it lies on the ground";
}
}  // namespace

// A projectile fired at scenery nearer than the distance it usually starts
// at (the ground right under a low camera, a wall in the character's face)
// strikes that scenery, instead of starting beyond it and flying on where
// nothing can be hit.
#include "game/weapons/WeaponWorld.h"
#include "player/Rocket.h"

namespace {
class ProjectileStart : public WeaponWorld {};

TEST_F(ProjectileStart, ARocketFiredDownFromALowCameraStrikesTheGroundInsteadOfStartingUnderIt) {
    InteractiveWeapon* launcher = Held("rocket_launcher");
    ASSERT_TRUE(launcher);
    Run(0.3f);
    // The camera stays where it is put, as a spectator's does: a hand's breadth
    // over the ground, some way from the character, looking almost straight down.
    cam->SetEnabled(false);
    Transform& view = cam->GetTransform();
    view.SetPosition({3, 0.1f, -4});
    view.LookAt({3, 0, -3.9f});
    shoot->SetShooting(true);
    Rocket* rocket = nullptr;
    for (int i = 0; i < 60 && !rocket; ++i) {
        engine->Frame(kFrame);
        if (!engine->FindObjectsOfType<Rocket>().empty()) rocket = engine->FindObjectsOfType<Rocket>()[0];
    }
    shoot->SetShooting(false);
    ASSERT_TRUE(rocket) << "the launcher fired";
    Ref<SceneObject> rocketObject(&rocket->Owner());
    float lowest = rocketObject->GetTransform().Position().y;
    for (int i = 0; i < 30 && rocketObject; ++i) {
        engine->Frame(kFrame);
        if (rocketObject) lowest = std::min(lowest, rocketObject->GetTransform().Position().y);
    }
    ASSERT_TRUE(rocketObject);
    EXPECT_TRUE(rocketObject->GetComponent<Rocket>()->hit) << "it struck the ground";
    EXPECT_GT(lowest, -0.3f) << "it never went under the ground";
}
}  // namespace

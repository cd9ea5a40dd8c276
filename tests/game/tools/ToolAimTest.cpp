// The tools' aim: what the box swept from the screen centre outlines, and
// the rule that it only changes when the sweep touches a new collider.
#include "ToolRig.h"

namespace {
class ToolAim : public ToolRig {};

TEST_F(ToolAim, LookingAwayAndBackAtTheSameColliderLeavesItUnoutlinedUntilAnotherIsTouched) {
    SceneObject* barrel = Place("templates/props/red_barrel", {0, 0, 3});
    Look({0, 0.6f, 3});
    ASSERT_TRUE(Outlined(barrel));
    EXPECT_EQ(aim->obj.Get(), barrel->GetComponent<ObjectForSpawn>());

    Look(kSky);
    EXPECT_FALSE(Outlined(barrel));
    EXPECT_EQ(aim->obj.Get(), nullptr);

    Look({0, 0.6f, 3});
    EXPECT_FALSE(Outlined(barrel)) << "the collider touched last is the barrel's own";
    EXPECT_EQ(aim->obj.Get(), nullptr);

    Look(kGroundAhead);
    EXPECT_EQ(aim->obj.Get(), nullptr) << "scenery is touched but never aimed";
    Look({0, 0.6f, 3});
    EXPECT_TRUE(Outlined(barrel));
}

TEST_F(ToolAim, MovingStraightFromOneObjectToAnotherOutlinesNeitherUntilAnotherColliderIsTouched) {
    SceneObject* a = Place("templates/props/wooden_crate", {0, 0.5f, 3});
    SceneObject* b = Place("templates/props/wooden_crate", {4, 0.5f, 3});
    Look({0, 1.2f, 3});
    ASSERT_TRUE(Outlined(a));

    Look({4, 1.2f, 3});
    EXPECT_FALSE(Outlined(a));
    EXPECT_FALSE(Outlined(b));
    EXPECT_EQ(aim->obj.Get(), nullptr);
    Frames(5);
    EXPECT_FALSE(Outlined(b)) << "the same collider stays under the aim";

    Look(kGroundAhead);
    Look({4, 1.2f, 3});
    EXPECT_TRUE(Outlined(b));
    EXPECT_FALSE(Outlined(a));
}

TEST_F(ToolAim, ReachesFiveUnitsOfTravelOfItsTwoUnitBox) {
    // The box starts on the camera's near plane (0.3 units out) and its front
    // face, 1 unit ahead of its centre, meets the crate's near face: 6.3
    // units from the camera is as far as it reaches.
    struct Case {
        float nearFace;
        bool aimed;
    };
    for (Case c : {Case{6.2f, true}, Case{6.4f, false}, Case{1.5f, true}}) {
        Look(kSky);
        SceneObject* crate = Place("templates/props/wooden_crate", {0, 0.5f, c.nearFace + 0.5f});
        Look({0, 1.5f, 20});
        EXPECT_EQ(Outlined(crate), c.aimed) << "near face at " << c.nearFace;
        DestroyNow(crate);
        Frames(1);
    }
}

TEST_F(ToolAim, AnObjectIsAimedThroughAnyOfItsCollidersAndAWeaponInHandDropsIt) {
    // The NPC is aimed through its ragdoll's limbs, found on its root.
    SceneObject* npc = Place("templates/npc/rifleman", {0, 0, 3});
    Look({0, 1.2f, 3});
    EXPECT_EQ(aim->obj.Get(), npc->GetComponent<ObjectForSpawn>());
    EXPECT_TRUE(Outlined(npc)) << "the whole body, drawn by its skinned renderer";

    SceneObject* crate = Place("templates/props/wooden_crate", {-3, 0.5f, 2});
    Look(kSky);
    Look({-3, 1.2f, 2});
    ASSERT_TRUE(Outlined(crate));
    WeaponHUD::IsTool = false;
    Frames(1);
    EXPECT_FALSE(Outlined(crate));
    EXPECT_EQ(aim->obj.Get(), nullptr);
    WeaponHUD::IsTool = true;
    Frames(1);
    EXPECT_FALSE(Outlined(crate)) << "back to the tools, the same collider is still the last one touched";
}
}  // namespace

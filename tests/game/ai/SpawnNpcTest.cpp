// NPCs chosen from the spawner: a live fighter in the selected group, in its
// colour, standing on the level without the dissolve that props get.
#include "ai/EnemyAnimation.h"
#include "ai/EnemyHealth.h"
#include "ai/GroupIdentity.h"
#include "ai/StateController.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Dropdown.h"
#include "support/SpawnerRig.h"

namespace {
class SpawnNpc : public SpawnerRig {};

TEST_F(SpawnNpc, ARiflemanFromTheMenuJoinsTheGroupInItsColourWithoutADissolve) {
    // Navigation and animation go in before Build, so they are already in the engine when the
    // spawner creates its preview and the NPC.
    engine->AddModule(std::make_unique<NavigationSystem>());
    engine->AddModule(std::make_unique<AnimationSystem>());
    Build();
    SceneObject* selector = engine->CreateObject("GroupSelector");
    auto* dropdown = selector->AddComponent<Dropdown>();
    dropdown->AddOptions({"Red", "Green", "Blue"});
    // Option values count from zero, so 2 picks "Blue". The same 2 is used below as the group's
    // index, as the NPC's GroupIdentity ID and, through the colour, for the vest.
    dropdown->SetValue(2);
    spawner->groupSelector = dropdown;
    auto* rifleman = engine->Assets().Load<ObjectData>("catalogue/npc/rifleman");
    ASSERT_NE(rifleman, nullptr);
    spawner->npcObjects.push_back(rifleman);
    spawner->SelectItemToSpawn(rifleman, false);
    Aim({0, 0, 6});
    Frames(2);
    spawner->SpawnObject();
    auto& group = GroupManager::Instance->GetGroup(2);
    // Asserted rather than expected, because group[0] is read next and must not be taken from an
    // empty group.
    ASSERT_EQ(group.size(), 1u);
    SceneObject* npc = group[0].Get();
    ASSERT_NE(npc->GetComponent<EnemyAI::StateController>(), nullptr);
    EXPECT_EQ(npc->GetComponent<GroupIdentity>()->ID, 2);
    Frames(2);
    // Props dissolve in through their first renderer; a brain skips that.
    for (auto* r : npc->GetComponentsInChildren<MeshRenderer>(true))
        EXPECT_NE(r->SharedMaterial()->Shader(), "dissolve") << r->Owner().name;
    // If the rig has no Vest at this path, the colour falls back to white. White has r = 1, so the
    // checks below fail with a readable value instead of going through a null object.
    Color vest = npc->FindChild("Hips/Spine/Chest/Vest") ? npc->FindChild("Hips/Spine/Chest/Vest")
                                                                 ->GetComponent<MeshRenderer>()
                                                                 ->SharedMaterial()
                                                                 ->MainColor()
                                                           : Color::white();
    EXPECT_EQ(vest.r, 0.0f);
    EXPECT_EQ(vest.g, 0.0f);
    EXPECT_GT(vest.b, 0.9f) << "the vest shows the blue group";
    // A full second of simulation gives an NPC without support time to fall, which the height
    // check below would show.
    engine->Advance(1.0f);
    EXPECT_FALSE(npc->GetComponent<EnemyAI::EnemyHealth>()->dead);
    EXPECT_NEAR(npc->GetTransform().Position().y, 0.0f, 0.2f) << "standing on the ground";
}

TEST_F(SpawnNpc, TheSeeThroughCopyOfAnNpcStandsStillWhereTheAimPutsIt) {
    engine->AddModule(std::make_unique<NavigationSystem>());
    engine->AddModule(std::make_unique<AnimationSystem>());
    Build();
    // The mesh is baked so that the ground can be walked on. Without it, a preview that stands
    // still would prove little.
    ASSERT_TRUE(engine->Module<NavigationSystem>()->Bake());
    auto* brawler = engine->Assets().Load<ObjectData>("catalogue/npc/brawler");
    ASSERT_NE(brawler, nullptr);
    spawner->npcObjects.push_back(brawler);
    spawner->SelectItemToSpawn(brawler, false);
    Aim({0, 0, 6});
    Frames(2);
    SceneObject* preview = spawner->previewObject.Get();
    ASSERT_NE(preview, nullptr);
    auto* anim = preview->GetComponent<AnimationController>();
    ASSERT_NE(anim, nullptr);
    // Its brain still makes a patrol route once a second; the copy must not
    // set off along it.
    for (int second = 0; second < 3; ++second) {
        // Each round lasts as long as the brain takes to make a new route, so three rounds cover
        // about three attempts to set off.
        engine->Advance(1.0f);
        EXPECT_LT(anim->GetFloat("Speed"), 0.05f) << "walking on the spot after " << second + 1 << " s";
        EXPECT_FALSE(preview->GetComponent<NavAgent>()->Enabled());
    }
    // The copy spawned from it walks as usual.
    spawner->SpawnObject();
    // No group selector is set in this test, and the NPC is looked up in group 0. An empty group
    // gives null, so the assert below fails cleanly.
    SceneObject* npc = GroupManager::Instance->GetGroup(0).empty() ? nullptr : GroupManager::Instance->GetGroup(0)[0].Get();
    ASSERT_NE(npc, nullptr);
    // These two checks show that what holds the preview still has not been carried over to the
    // spawned NPC.
    EXPECT_TRUE(npc->GetComponent<NavAgent>()->Enabled());
    EXPECT_TRUE(npc->GetComponent<EnemyAI::EnemyAnimation>()->Enabled());
}
}  // namespace

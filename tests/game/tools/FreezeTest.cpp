// Freezing and thawing: what stops, what the frozen look draws, the thaw
// burst, unfreeze-all, and NPCs frozen mid-stride or spawned frozen.
#include "ToolRig.h"
#include "ai/StateController.h"
#include "ai/optimizer/BotOptimizerHub.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/HumanoidRig.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture.h"
#include "platform/render/TextureMaker.h"
#include "platform/ui/Toggle.h"

namespace {
// Freezes and thaws crates and riflemen, either by calling Freeze directly or through the
// spawner's tools, and checks the physics body, the brain, animation and agent, the drawn
// materials and the burst objects left in the scene. A Freeze that a test adds itself is
// initialized before it is frozen. Freeze::Freezes is a static registry shared by all of them:
// UnfreezeAll works from it, and destroyed objects have to leave it. The tool tests follow one
// order, which is to select the tool, look at the target and then call UseTool().
class Freezing : public ToolRig {
protected:
    // The freeze tool in hand, aimed at `at` (after looking at the ground,
    // so the aim takes the object whatever collider it touched before).
    void AimFreezeToolAt(Vector3 at) {
        // The tool numbers used in these tests are 0 for the spawner, 1 for the remover and 2 for
        // the freeze tool.
        spawner->SelectToolType(2);
        Look(kGroundAhead);
        Look(at);
    }
    Texture* AddTexture(const std::string& id, Color c) {
        // The asset store takes ownership of the texture, and callers only borrow the pointer.
        return static_cast<Texture*>(
            engine->Assets().Add("test/" + id, std::make_unique<Texture>(TextureMaker::Solid(2, 2, c))));
    }
    static bool AllOn(SceneObject* npc) {
        return npc->GetComponent<EnemyAI::StateController>()->Enabled() &&
               npc->GetComponent<AnimationController>()->Enabled() && npc->GetComponent<NavAgent>()->Enabled();
    }
    // Not the opposite of AllOn: an NPC with only some of the three switched off fails both
    // checks. Both helpers dereference the components unchecked, so they are for NPCs and not for
    // crates.
    static bool AllOff(SceneObject* npc) {
        return !npc->GetComponent<EnemyAI::StateController>()->Enabled() &&
               !npc->GetComponent<AnimationController>()->Enabled() && !npc->GetComponent<NavAgent>()->Enabled();
    }
};

TEST_F(Freezing, FreezeAndThawWithAndWithoutTheLook) {
    struct Case {
        bool look;
    };
    for (Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.look ? "with the look" : "without the look");
        SceneObject* crate = Place("templates/props/wooden_crate", {0, 0.5f, 3});
        // Read before the freeze, as the reference for both the icy material and the thawed one.
        Texture* wood = FirstMaterial(crate)->MainTexture();
        ASSERT_NE(wood, nullptr);
        auto* f = crate->AddComponent<Freeze>();
        f->Initialize();
        f->FreezeOrUnfreeze(c.look);
        EXPECT_TRUE(f->isFreeze);
        EXPECT_TRUE(crate->GetComponent<PhysicsBody>()->IsKinematic());
        const Material* m = FirstMaterial(crate);
        if (c.look) {
            EXPECT_EQ(m->Shader(), "freeze");
            EXPECT_EQ(m->GetTexture("_MainTexture"), wood) << "the ice shows the crate's own texture";
            EXPECT_NE(m, ObjectTool::GetFreezeMaterial()) << "a copy of the renderer's own, not the shared asset";
        } else {
            EXPECT_EQ(m->Shader(), "lit");
        }

        f->FreezeOrUnfreeze(c.look);
        EXPECT_FALSE(f->isFreeze);
        EXPECT_FALSE(crate->GetComponent<PhysicsBody>()->IsKinematic());
        // The material is fetched again after the thaw, because with the look m points at the
        // frozen copy, which is no longer the one in use.
        EXPECT_EQ(FirstMaterial(crate)->Shader(), "lit");
        EXPECT_EQ(FirstMaterial(crate)->MainTexture(), wood);
        EXPECT_EQ(Roots("Unfreeze Burst").size(), c.look ? 1u : 0u) << "the burst comes only with the look";
        // A burst left in the scene would be counted in the second pass, which expects none.
        for (SceneObject* b : Roots("Unfreeze Burst")) DestroyNow(b);
        DestroyNow(crate);
        Frames(1);
    }
    EXPECT_TRUE(Freeze::Freezes.empty()) << "destroyed objects leave the registry";
}

TEST_F(Freezing, TheToolFreezesWhatItAimsAtAndThawsItWithABurstAtTheObject) {
    SceneObject* crate = Place("templates/props/wooden_crate", {1, 0.5f, 3});
    AimFreezeToolAt({1, 1.2f, 3});
    ASSERT_TRUE(Outlined(crate));
    spawner->UseTool();
    Freeze* f = crate->GetComponent<Freeze>();
    ASSERT_NE(f, nullptr) << "added on first use";
    EXPECT_TRUE(f->isFreeze);
    EXPECT_EQ(FirstMaterial(crate)->Shader(), "freeze");
    engine->Advance(1.0f);
    // Taken while the crate is held, so the burst is compared with the object's own position and
    // not with the higher point the tool was aimed at.
    Vector3 held = crate->GetTransform().Position();

    spawner->UseTool();
    EXPECT_EQ(crate->GetComponents<Freeze>().size(), 1u) << "the same Freeze toggles";
    EXPECT_FALSE(f->isFreeze);
    auto bursts = Roots("Unfreeze Burst");
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0]->GetTransform().Position(), held);
    EXPECT_EQ(FirstMaterial(crate)->Shader(), "lit");
    engine->Advance(2.0f);
    EXPECT_TRUE(Roots("Unfreeze Burst").empty()) << "the burst clears itself away";
}

TEST_F(Freezing, UsingAToolWithNothingAimedOrWithTheSpawnerChangesNothing) {
    SceneObject* crate = Place("templates/props/wooden_crate", {0, 0.5f, 3});
    struct Case {
        int tool;
        Vector3 look;
    };
    // The first two cases have a working tool and no target. The last has the crate as its target
    // but the spawner selected, so only the choice of tool keeps the crate as it is.
    for (Case c : {Case{2, kSky}, Case{1, kSky}, Case{0, {0, 1.2f, 3}}}) {
        spawner->SelectToolType(c.tool);
        Look(kGroundAhead);
        Look(c.look);
        spawner->UseTool();
        Frames(1);
        EXPECT_FALSE(crate->IsDestroying()) << "tool " << c.tool;
        EXPECT_EQ(crate->GetComponent<Freeze>(), nullptr) << "tool " << c.tool;
    }
}

TEST_F(Freezing, TheRemoverTakesTheAimedObjectOutAtTheEndOfTheFrame) {
    SceneObject* crate = Place("templates/props/wooden_crate", {0, 0.5f, 3});
    SceneObject* other = Place("templates/props/wooden_crate", {-4, 0.5f, 3});
    // The Ref turns false once the object is gone. The raw crate pointer cannot tell that, and
    // must not be used after the removal.
    Ref<SceneObject> ref(crate);
    spawner->SelectToolType(1);
    Look({0, 1.2f, 3});
    ASSERT_TRUE(Outlined(crate));
    spawner->UseTool();
    EXPECT_EQ(aim->obj.Get(), nullptr) << "no longer aimed";
    EXPECT_TRUE(ref) << "removed at the end of the frame, not at once";
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(other->IsDestroying());
    // What stood behind it is aimed next, since its collider is a new one.
    Frames(1);
    spawner->UseTool();
    Frames(1);
    EXPECT_FALSE(other->IsDestroying()) << "the other crate was never under the aim";
}

TEST_F(Freezing, UnfreezeAllThawsTheFrozenAndSwitchesEverythingOnForTheRest) {
    SceneObject* frozen = Place("templates/props/wooden_crate", {0, 0.5f, 3});
    SceneObject* idle = Place("templates/props/wooden_crate", {3, 0.5f, 3});
    SceneObject* npc = Place("templates/npc/rifleman", {-3, 0, 4});
    SceneObject* gone = Place("templates/props/wooden_crate", {6, 0.5f, 3});
    for (SceneObject* o : {frozen, idle, npc, gone}) o->AddComponent<Freeze>()->Initialize();
    frozen->GetComponent<Freeze>()->FreezeObject(true);
    // Not frozen, but held: a kinematic body, a brain, animation and agent switched off.
    idle->GetComponent<PhysicsBody>()->SetKinematic(true);
    npc->GetComponent<EnemyAI::StateController>()->SetEnabled(false);
    npc->GetComponent<AnimationController>()->SetEnabled(false);
    npc->GetComponent<NavAgent>()->SetEnabled(false);
    // Destroyed after it was registered, so unfreeze-all would run into it if it had stayed in the
    // registry.
    DestroyNow(gone);

    Freeze::UnfreezeAll();
    // Four were registered and one destroyed, which leaves three. Thawing does not take an object
    // out of the registry.
    EXPECT_EQ(Freeze::Freezes.size(), 3u);
    EXPECT_FALSE(frozen->GetComponent<Freeze>()->isFreeze);
    EXPECT_EQ(FirstMaterial(frozen)->Shader(), "lit");
    // Being registered is enough: unfreeze-all releases this body although its Freeze was never
    // frozen, so a body held kinematic for some other reason is let go too.
    EXPECT_FALSE(idle->GetComponent<PhysicsBody>()->IsKinematic());
    EXPECT_TRUE(AllOn(npc));
    auto bursts = Roots("Unfreeze Burst");
    ASSERT_EQ(bursts.size(), 1u) << "only the frozen one bursts";
    EXPECT_EQ(bursts[0]->GetTransform().Position(), frozen->GetTransform().Position());
}

TEST_F(Freezing, ThroughTheSpawnerMessageUnfreezeAllReachesTheRegistry) {
    SceneObject* crate = Place("templates/props/wooden_crate", {0, 0.5f, 3});
    auto* f = crate->AddComponent<Freeze>();
    f->Initialize();
    f->FreezeObject(true);
    // The message is sent by name to the spawner's object, and the crate is reached through the
    // static registry alone. The effect is immediate, as no frame runs before the check.
    spawner->Owner().SendMessage("UnfreezeAll");
    EXPECT_FALSE(f->isFreeze);
}

TEST_F(Freezing, AnNpcFrozenMidStrideHoldsItsPlaceAndPose) {
    SceneObject* npc = Place("templates/npc/rifleman", {0, 0, 2});
    // With the brain off, nothing replaces the destination set on the next line.
    npc->GetComponent<EnemyAI::StateController>()->SetEnabled(false);
    npc->GetComponent<NavAgent>()->SetDestination({0, 0, 20});
    engine->Advance(0.6f);
    Vector3 walked = npc->GetTransform().Position();
    // The NPC starts at z = 2. If it had not walked, the checks below that it holds its place
    // would pass without proving anything.
    ASSERT_GT(walked.z, 2.5f) << "walking before the freeze";
    // Aimed from where the NPC has got to, since it has left the spot where it was placed.
    AimFreezeToolAt(walked + Vector3{0, 1.5f, 0});
    ASSERT_EQ(aim->obj.Get(), npc->GetComponent<ObjectForSpawn>());
    spawner->UseTool();
    EXPECT_TRUE(AllOff(npc));
    Transform* knee = npc->GetComponent<HumanoidRig>()->GetBoneTransform(HumanBone::LeftLowerLeg);
    ASSERT_NE(knee, nullptr);
    Vector3 at = npc->GetTransform().Position();
    Quaternion pose = knee->LocalRotation();
    engine->Advance(1.0f);
    EXPECT_LT(Vector3::Distance(npc->GetTransform().Position(), at), 1e-3f);
    // Compared exactly, because with the animation off nothing should write to the bone. The
    // position is allowed a thousandth of a unit.
    EXPECT_EQ(knee->LocalRotation(), pose) << "the stride is held";
    auto* skin = npc->GetComponentInChildren<SkinnedMeshRenderer>();
    for (int i = 0; i < skin->MaterialCount(); ++i) EXPECT_EQ(skin->DrawnMaterial(i)->Shader(), "freeze") << i;

    spawner->UseTool();
    // The brain was already off before the freeze, and the thaw turns it on all the same. Thawing
    // enables all three components and does not bring back the state they had earlier.
    EXPECT_TRUE(AllOn(npc));
    EXPECT_EQ(Roots("Unfreeze Burst").size(), 1u);
    for (int i = 0; i < skin->MaterialCount(); ++i) EXPECT_EQ(skin->DrawnMaterial(i)->Shader(), "lit") << i;
}

TEST_F(Freezing, AFrozenNpcStaysPutWhenThePlayerWalksAwayAndBack) {
    // The optimizer switches far NPCs off and slides them towards where
    // they were going, then switches them on again when the player returns:
    // neither may move or wake a frozen one.
    SceneObject* player = engine->CreateObject("Player");
    engine->CreateObject("OptimizerHub")->AddComponent<BotOptimizerHub>()->Configure(10, player);
    SceneObject* npc = Place("templates/npc/rifleman", {0, 0, 2});
    npc->GetComponent<EnemyAI::StateController>()->SetEnabled(false);
    // Gives the optimizer somewhere to slide the NPC to. Without a destination, staying put while
    // far away would show nothing.
    npc->GetComponent<NavAgent>()->SetDestination({0, 0, 20});
    engine->Advance(0.5f);
    auto* f = npc->AddComponent<Freeze>();
    f->Initialize();
    f->FreezeObject(true);
    Vector3 at = npc->GetTransform().Position();
    // The NPC set out from z = 2 towards z = 20, so the player is now more than 42 units away from
    // it. Going back to the origin makes it near again.
    player->GetTransform().SetPosition({0, 0, -40});
    engine->Advance(1.0f);
    EXPECT_LT(Vector3::Distance(npc->GetTransform().Position(), at), 1e-3f) << "slid while far away";
    player->GetTransform().SetPosition({0, 0, 0});
    engine->Advance(1.0f);
    EXPECT_TRUE(AllOff(npc)) << "woken by the player's return";
    EXPECT_LT(Vector3::Distance(npc->GetTransform().Position(), at), 1e-3f);

    f->UnfreezeObject(true);
    EXPECT_TRUE(AllOn(npc));
    // The counterpart to the checks above: the same walk now does switch the NPC off. This shows
    // that the optimizer was at work in this scene and that the freeze was what held it back.
    player->GetTransform().SetPosition({0, 0, -40});
    engine->Advance(0.2f);
    EXPECT_FALSE(npc->GetComponent<AnimationController>()->Enabled()) << "thawed, it is optimized again when far";
}

TEST_F(Freezing, AMultiMaterialSkinnedNpcKeepsOneTexturePerSlot) {
    SceneObject* npc = Place("templates/npc/rifleman", {0, 0, 3});
    auto* skin = npc->GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_GE(skin->MaterialCount(), 3);
    std::vector<Texture*> textures;
    std::vector<Material*> own = skin->Materials();
    for (int i = 0; i < skin->MaterialCount(); ++i) {
        // Every slot gets a texture of its own, so a swap between slots is noticed. Red rises as
        // blue falls: slot 0 is (0, 0.5, 1), slot 1 is (0.2, 0.5, 0.8) and slot 2 is (0.4, 0.5,
        // 0.6). The checks compare the pointers, not the colours.
        textures.push_back(AddTexture("slot" + std::to_string(i), Color(0.2f * i, 0.5f, 1 - 0.2f * i, 1)));
        // Set before Freeze is initialized, so that it finds these textures in place. The lit
        // material holds its texture as _BaseMap and the frozen one as _MainTexture, so freezing
        // has to carry it from one name to the other in every slot.
        own[i]->SetTexture("_BaseMap", textures.back());
    }
    auto* f = npc->AddComponent<Freeze>();
    f->Initialize();
    f->FreezeObject(true);
    // Fatal because the loop below indexes textures by slot, and extra slots would read past its
    // end.
    ASSERT_EQ(skin->MaterialCount(), static_cast<int>(textures.size()));
    for (int i = 0; i < skin->MaterialCount(); ++i) {
        EXPECT_EQ(skin->DrawnMaterial(i)->Shader(), "freeze") << i;
        EXPECT_EQ(skin->DrawnMaterial(i)->GetTexture("_MainTexture"), textures[i]) << i;
    }
    f->UnfreezeObject(true);
    for (int i = 0; i < skin->MaterialCount(); ++i) {
        EXPECT_EQ(skin->DrawnMaterial(i)->Shader(), "lit") << i;
        EXPECT_EQ(skin->DrawnMaterial(i)->MainTexture(), textures[i]) << i;
    }
}

// Adds a freeze toggle that is already on, so whatever the spawner places in these tests comes out
// frozen.
class SpawnFrozen : public Freezing {
protected:
    void SetUp() override {
        Freezing::SetUp();
        SceneObject* toggleObj = engine->CreateObject("FreezeToggle");
        toggle = toggleObj->AddComponent<Toggle>();
        toggle->SetIsOn(true);
        spawner->freezeToggle = toggle;
    }
    // Spawns a catalogue entry the way a player would, with the spawner tool and a look at the
    // spot, and returns the new object, or null when none appeared.
    SceneObject* Spawn(const std::string& catalogueId, Vector3 at) {
        auto* entry = engine->Assets().Load<ObjectData>(catalogueId);
        EXPECT_NE(entry, nullptr);
        spawner->SelectItemToSpawn(entry, false);
        spawner->SelectToolType(0);
        Look(at);
        Frames(1);
        // The new object is found by comparison: it is the root with the prefab's name that was
        // not there before the spawn. Without this list, an earlier object of the same name could
        // be returned.
        auto before = Roots(entry->Prefab->Root().name);
        spawner->SpawnObject();
        // New roots on layer 5 are passed over, so they are never returned as the spawned object.
        for (SceneObject* o : Roots(entry->Prefab->Root().name))
            if (std::find(before.begin(), before.end(), o) == before.end() && o->Layer() != 5) return o;
        return nullptr;
    }
    Toggle* toggle = nullptr;
};

TEST_F(SpawnFrozen, AnNpcSpawnedWithTheToggleOnIsFrozenWithoutTheLookAndTheToolThawsItWithABurst) {
    SceneObject* npc = Spawn("catalogue/npc/rifleman", {0, 0, 4});
    ASSERT_NE(npc, nullptr);
    Freeze* f = npc->GetComponent<Freeze>();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isFreeze);
    EXPECT_TRUE(AllOff(npc));
    engine->Advance(1.5f);  // well past where a dissolve would have ended: NPCs have none
    auto* skin = npc->GetComponentInChildren<SkinnedMeshRenderer>();
    for (int i = 0; i < skin->MaterialCount(); ++i)
        EXPECT_EQ(skin->DrawnMaterial(i)->Shader(), "lit") << "frozen without the look, slot " << i;

    AimFreezeToolAt(npc->GetTransform().Position() + Vector3{0, 1.5f, 0});
    ASSERT_EQ(aim->obj.Get(), npc->GetComponent<ObjectForSpawn>());
    spawner->UseTool();
    EXPECT_FALSE(f->isFreeze) << "the first use thaws it";
    EXPECT_TRUE(AllOn(npc));
    // The burst depends on how the object is thawed, not on how it was frozen: this NPC never had
    // the icy look, and the tool's thaw still brings a burst.
    EXPECT_EQ(Roots("Unfreeze Burst").size(), 1u);
}

TEST_F(SpawnFrozen, APropSpawnedFrozenTakesTheLookAfterItsDissolveAndThawsToItsOwnLook) {
    SceneObject* crate = Spawn("catalogue/props/wooden_crate", {0, 0, 4});
    ASSERT_NE(crate, nullptr);
    Freeze* f = crate->GetComponent<Freeze>();
    ASSERT_TRUE(f && f->isFreeze);
    // The freeze itself is in force from the start, and only its look waits. The dissolve has the
    // renderer's material for now, and the ice replaces it within the next second.
    EXPECT_EQ(FirstMaterial(crate)->Shader(), "dissolve") << "dissolving in, not yet icy";
    engine->Advance(1.0f);
    EXPECT_EQ(FirstMaterial(crate)->Shader(), "freeze");
    // Taken from the asset, because the crate was already drawn with the dissolve when the test
    // first saw it.
    Texture* wood = engine->Assets().Load<Material>("materials/wood")->MainTexture();
    EXPECT_EQ(FirstMaterial(crate)->GetTexture("_MainTexture"), wood);

    // Two materials have covered the original by now, the dissolve and then the ice. The thaw has
    // to go back past both to the lit one with the wood texture.
    f->FreezeOrUnfreeze(true);
    EXPECT_EQ(FirstMaterial(crate)->Shader(), "lit") << "thawed to the crate's own material, not the dissolve";
    EXPECT_EQ(FirstMaterial(crate)->MainTexture(), wood);
}
}  // namespace

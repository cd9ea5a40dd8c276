/*
 * Drives one ObjectSpawner through start-up, selection, preview, spawning and saved counts,
 * reading the results from its public fields. The usual order is Build, then Aim, then at least
 * one frame so the preview catches up, then SpawnObject, which puts a live copy at the preview's
 * pose and lists it in GroupManager under the selected group. Entries with limited uses also go
 * through currentSave, which is written as JSON to the preference SpawnerData, so several tests
 * compare that exact text. A stored text must be set before Build, since it is read at start-up.
 */
#include "ai/GroupIdentity.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Dropdown.h"
#include "spawner/BoundsCalculator.h"
#include "spawner/ObjectForSpawn.h"
#include "support/SpawnerRig.h"

namespace {
class Spawner : public SpawnerRig {};

TEST_F(Spawner, StartUpSelectsTheFirstPropAndShowsItsPreview) {
    Build();
    ASSERT_NE(spawner->selectedObject, nullptr);
    EXPECT_EQ(spawner->selectedObject->Name, "Wooden Crate");
    ASSERT_TRUE(spawner->isPreviewing);
    SceneObject* preview = spawner->previewObject.Get();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->Layer(), ObjectForSpawn::kPreviewLayer);
    EXPECT_TRUE(preview->GetComponent<PhysicsBody>()->IsKinematic());
    // With its collider off and its body kinematic, the preview neither blocks anything nor falls.
    // Spawned copies must show the opposite state.
    EXPECT_FALSE(preview->GetComponent<Collider>()->Enabled());
    // The saved counts were read last: an empty store.
    ASSERT_TRUE(spawner->currentSave.purchasedList.has_value());
    EXPECT_TRUE(spawner->currentSave.purchasedList->empty());
    EXPECT_FALSE(Prefs::HasKey("SpawnerData"));  // nothing written
}

TEST_F(Spawner, PreviewHangsTenUnitsAlongTheRayWhenNothingIsHit) {
    Build();
    Aim({0, 50, 100});  // the sky
    // The preview moves during a frame, so without this one it would still be at its earlier
    // place.
    Frames(1);
    Ray ray = Camera::Main()->ScreenCentreRay();
    Vector3 p = spawner->previewObject->GetTransform().Position();
    Vector3 expected = ray.origin + ray.direction * 10.0f;
    EXPECT_NEAR((p - expected).Magnitude(), 0.0f, 1e-3f);
}

TEST_F(Spawner, PreviewBoxStopsWhereItFirstTouchesAWall) {
    Build();
    SceneObject* wall = engine->CreateObject("Wall");
    wall->GetTransform().SetPosition({0, 1, 3.5f});  // its near face at z = 3
    wall->AddComponent<BoxCollider>();
    // This calculator belongs to the spawner's current preview, so the offset has to be set after
    // Build has made one.
    auto* bounds = spawner->boundsCalculator.Get();
    bounds->boundsOffset = {0, 0.25f, 0};
    Aim({0, 1, 10});
    Frames(2);
    // A 1-unit box swept along +z touches the face at z = 3 with its centre at 2.5;
    // the origin sits the offset below that centre.
    Vector3 p = spawner->previewObject->GetTransform().Position();
    EXPECT_NEAR(p.z, 2.5f, 0.02f);
    // The aim is level at y = 1, so the box centre stays there and the origin ends at 1 - 0.25 =
    // 0.75.
    EXPECT_NEAR(p.y, 0.75f, 0.02f);
    EXPECT_NEAR(p.x, 0.0f, 1e-3f);
}

TEST_F(Spawner, SpawnCreatesALiveCopyInTheGroupAndTwoQuickSpawnsShareOneBolt) {
    Build();
    Aim({0, 1, 10});
    Frames(1);
    // Read before spawning, because SpawnObject replaces this preview with a fresh copy.
    Vector3 at = spawner->previewObject->GetTransform().Position();
    spawner->SpawnObject();
    // Created at the preview's pose (before gravity takes it).
    EXPECT_NEAR((GroupManager::Instance->GetGroup(0)[0]->GetTransform().Position() - at).Magnitude(), 0.0f, 1e-4f);
    EXPECT_TRUE(spawner->lightingBolt->Owner().ActiveSelf());
    // The handle is kept so that the second spawn can be shown to leave the same routine running.
    RoutineHandle bolt = spawner->lightingBoltCoroutine;
    EXPECT_TRUE(bolt);
    Frames(2);  // well within 0.1 s
    spawner->SpawnObject();
    EXPECT_EQ(spawner->lightingBoltCoroutine, bolt);  // no second bolt
    EXPECT_EQ(CountNamed("Wooden Crate"), 2);
    auto& group = GroupManager::Instance->GetGroup(0);
    ASSERT_EQ(group.size(), 2u);
    SceneObject* first = group[0].Get();
    EXPECT_EQ(first->GetComponent<GroupIdentity>()->ID, 0);
    EXPECT_FALSE(first->GetComponent<PhysicsBody>()->IsKinematic());
    EXPECT_TRUE(first->GetComponent<Collider>()->Enabled());
    EXPECT_EQ(first->Layer(), 0);
    // Longer than the bolt's 0.1 s, so the routine has hidden the bolt and cleared its handle.
    engine->Advance(0.15f);
    EXPECT_FALSE(spawner->lightingBolt->Owner().ActiveSelf());
    EXPECT_FALSE(spawner->lightingBoltCoroutine);
    // The preview was replaced by a fresh copy each time.
    EXPECT_TRUE(spawner->isPreviewing);
}

TEST_F(Spawner, SpawnedPropsWearTheSelectedGroupsColourOnTheirBand) {
    Build();
    SceneObject* selector = engine->CreateObject("GroupSelector");
    auto* dropdown = selector->AddComponent<Dropdown>();
    dropdown->AddOptions({"Red", "Green", "Blue"});
    // The dropdown's value serves as both the option index and the group number: 1 picks Green
    // here and GetGroup(1) below.
    dropdown->SetValue(1);
    spawner->groupSelector = dropdown;
    Frames(1);
    spawner->SpawnObject();
    SceneObject* crate = GroupManager::Instance->GetGroup(1)[0].Get();
    engine->Advance(1.0f);  // past the dissolve, which swaps only the body's materials
    auto* band = crate->FindChild("Band")->GetComponent<MeshRenderer>();
    Color c = band->SharedMaterial()->MainColor();
    EXPECT_EQ(c.r, 0.0f);
    EXPECT_GT(c.g, 0.9f);
    EXPECT_EQ(c.b, 0.0f);
    // The body keeps its own look.
    EXPECT_EQ(crate->FindChild("Model")->GetComponent<MeshRenderer>()->SharedMaterial()->MainColor(), Color::white());
}

TEST_F(Spawner, DissolveRunsFromAboutPointSevenToZeroAndRestoresTheMaterials) {
    Build();
    Aim({0, 1, 10});
    Frames(1);
    spawner->SpawnObject();
    SceneObject* obj = GroupManager::Instance->GetGroup(0)[0].Get();
    auto* r = obj->GetComponentInChildren<MeshRenderer>();
    // Checked before any frame runs: the dissolve material must be on from the moment of spawning,
    // or the object would flash up whole first.
    ASSERT_EQ(r->SharedMaterial()->Shader(), "dissolve");
    Frames(1);
    // The fallback of -1 is far outside the accepted range, so a material without the value fails
    // the next check instead of passing by chance.
    float firstValue = r->SharedMaterial()->GetFloat("_Dissolve", -1);
    // One frame in, the value has dropped only slightly from its start of about 0.7; the tolerance
    // accepts 0.65 to 0.71.
    EXPECT_NEAR(firstValue, 0.68f, 0.03f);
    engine->Advance(0.8f);
    EXPECT_EQ(r->SharedMaterial()->Shader(), "lit");
    // The shader alone would not prove the restore, so the texture is compared with that of the
    // wood material the crate normally wears.
    EXPECT_EQ(r->SharedMaterial()->MainTexture(), engine->Assets().Load<Material>("materials/wood")->MainTexture());
}

TEST_F(Spawner, DissolveEndsQuietlyWhenTheObjectIsRemoved) {
    Build();
    Frames(1);
    spawner->SpawnObject();
    SceneObject* obj = GroupManager::Instance->GetGroup(0)[0].Get();
    Frames(2);
    // Removed two frames in, with most of the dissolve still to run. The second that follows gives
    // the routine time to reach for the missing renderer, which would show as a logged error.
    Destroy(obj);
    engine->Advance(1.0f);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(Spawner, LockedEntryAsksForAnAdAndKeepsTheMenuOpen) {
    Build();
    SceneObject* menu = engine->CreateObject("Menu");
    spawner->objectSpawnerUIGroup = menu;
    ObjectData* mine = Entry("Mine");
    spawner->SelectItemToSpawn(mine, false);
    // The entry is only parked until the reward arrives; the selection stays on the crate, as the
    // next line checks.
    EXPECT_EQ(spawner->reservedForAdUnlock, mine);
    EXPECT_EQ(spawner->selectedObject->Name, "Wooden Crate");
    EXPECT_TRUE(menu->ActiveSelf());
}

TEST_F(Spawner, SavedUsesAreCountedDownAndTheRecordGoesAtZero) {
    Build();
    ObjectData* mine = Entry("Mine");
    // Set by hand to skip the ad: UnlockAdObject acts on whatever entry is reserved.
    spawner->reservedForAdUnlock = mine;
    spawner->UnlockAdObject();  // the reward: three saved uses
    EXPECT_EQ(Prefs::GetString("SpawnerData"), "{\"purchasedList\":[{\"name\":\"Mine\",\"count\":3}]}");
    spawner->SelectItemToSpawn(mine, false);  // a record now exists: no ad
    EXPECT_EQ(spawner->selectedObject, mine);
    Frames(1);
    // Each spawn takes one use: 3, 2, 1, then 0, where the record is erased rather than kept with
    // a count of zero.
    for (int i = 0; i < 3; ++i) {
        spawner->SpawnObject();
        Frames(1);
    }
    EXPECT_EQ(CountNamed("Mine"), 3);
    EXPECT_EQ(Prefs::GetString("SpawnerData"), "{\"purchasedList\":[]}");
    spawner->SpawnObject();  // no uses left: nothing at all
    EXPECT_EQ(CountNamed("Mine"), 3);
    EXPECT_TRUE(spawner->isPreviewing);
}

TEST_F(Spawner, CountLimitedEntryWithoutARecordNeverSpawns) {
    Build();
    // The spawner is handed a pointer to this local, so it must outlive each call that uses the
    // selection.
    ObjectData limited;
    limited.Name = "Limited Crate";
    limited.Prefab = engine->Assets().Load<Template>("templates/props/wooden_crate");
    // A limit with no matching record in purchasedList. Selecting and previewing still work; only
    // the spawn is refused.
    limited.countToBuy = 2;
    spawner->SelectItemToSpawn(&limited, false);
    Frames(1);
    EXPECT_TRUE(spawner->isPreviewing);
    int before = CountNamed("Wooden Crate");
    spawner->SpawnObject();
    EXPECT_EQ(CountNamed("Wooden Crate"), before);
}

TEST_F(Spawner, DecreaseRemovesRecordsAtZeroAndAllRemovesWhateverTheCount) {
    Build();
    auto& list = *spawner->currentSave.purchasedList;
    // A goes from 1 to 0 and is erased, B is erased from 5 because of the flag, C goes from 2 to 1
    // and stays, and an unknown name changes nothing. The list is set directly, so the text
    // checked below comes from the calls' own saving.
    list = {{"A", 1}, {"B", 5}, {"C", 2}};
    spawner->DecreaseObjectCount("A", false);
    spawner->DecreaseObjectCount("B", true);
    spawner->DecreaseObjectCount("C", false);
    spawner->DecreaseObjectCount("Nobody", false);
    EXPECT_EQ(Prefs::GetString("SpawnerData"), "{\"purchasedList\":[{\"name\":\"C\",\"count\":1}]}");
}

TEST_F(Spawner, SingleUseUnlockSelectsOnceAndSavesNothing) {
    Build();
    ObjectData* stack = Entry("Brick Stack");
    spawner->SelectItemToSpawn(stack, false);
    EXPECT_EQ(spawner->reservedForAdUnlock, stack);
    // Unlike the Mine, whose unlock stores three uses, this entry is selected straight away and
    // leaves no record behind.
    spawner->UnlockAdObject();
    EXPECT_EQ(spawner->selectedObject, stack);
    EXPECT_FALSE(Prefs::HasKey("SpawnerData"));
}

TEST_F(Spawner, CorruptStoreStartsEmptyAndTheNextWriteReplacesIt) {
    // The text breaks off in the middle of a record, so it cannot be parsed. Start-up must still
    // finish with an empty list that later code can use.
    Prefs::SetString("SpawnerData", "{\"purchasedList\":[{\"name\":");
    Build();
    EXPECT_TRUE(spawner->currentSave.purchasedList->empty());
    spawner->reservedForAdUnlock = Entry("Mine");
    spawner->UnlockAdObject();
    EXPECT_EQ(Prefs::GetString("SpawnerData"), "{\"purchasedList\":[{\"name\":\"Mine\",\"count\":3}]}");
}

TEST_F(Spawner, StoredRecordsAreReadAtStartUp) {
    // The count comes before the name here, the reverse of the order the spawner writes, so
    // reading must not depend on key order.
    Prefs::SetString("SpawnerData", "{\"purchasedList\":[{\"count\":2,\"name\":\"Mine\"}]}");
    Build();
    EXPECT_TRUE(spawner->MaySpawn(*Entry("Mine")));
    EXPECT_EQ(spawner->CountToShow(*Entry("Mine")), 2);
    // -1 stands for an entry without a record, which keeps it apart from a real count.
    EXPECT_EQ(spawner->CountToShow(*Entry("Ball")), -1);
}

TEST_F(Spawner, LookupByNameTakesTheLastListInItsOrder) {
    Build(false);
    ObjectData a, b, c;
    a.Name = b.Name = c.Name = "Twin";
    spawner->npcObjects.push_back(&a);
    spawner->weaponsObjects.push_back(&b);
    spawner->syringeObjects.push_back(&c);
    // All three lists hold a match and a later one replaces an earlier one, so the weapons entry
    // wins even though it was not added last.
    EXPECT_EQ(spawner->GetObjectByName("Twin"), &b);  // npc, props, syringe, weapons
    ObjectData* none = spawner->GetObjectByName("Nobody");
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->countToBuy, -1);
    // A miss gives a blank entry rather than null, so callers tell it by its empty name.
    EXPECT_TRUE(none->Name.empty());
}

TEST_F(Spawner, EntriesWhoseTemplatesCannotBePreviewedAreReportedByName) {
    Build(false);
    ObjectData bare;
    bare.Name = "Bare Box";
    bare.Prefab = engine->Assets().Load<Template>("templates/level/block");
    // This entry has no template at all, the other way an entry can fail; it must be reported
    // without the template being dereferenced.
    ObjectData empty;
    empty.Name = "Nothing";
    spawner->propsObjects.push_back(&bare);
    spawner->propsObjects.push_back(&empty);
    spawner->ReportCatalogueProblems();
    EXPECT_TRUE(log.Contains("Catalogue entry \"Bare Box\"", LogLevel::Warning));
    EXPECT_TRUE(log.Contains("lacks an ObjectForSpawn", LogLevel::Warning));
    EXPECT_TRUE(log.Contains("lacks a BoundsCalculator", LogLevel::Warning));
    EXPECT_TRUE(log.Contains("\"Nothing\"", LogLevel::Warning));
    // Takes both entries off again, since they are locals that end with this test while the
    // spawner's list lives on.
    spawner->propsObjects.pop_back();
    spawner->propsObjects.pop_back();
}

TEST_F(Spawner, EveryCatalogueTemplateCanBePreviewed) {
    Build();
    for (auto& e : spawner->propsObjects) {
        Template* t = e->Prefab.Get();
        ASSERT_NE(t, nullptr) << e->Name;
        EXPECT_NE(t->Root().GetComponent<ObjectForSpawn>(), nullptr) << e->Name;
        EXPECT_NE(t->Root().GetComponent<BoundsCalculator>(), nullptr) << e->Name;
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    // Start-up must not have reported any entry either, so the spawner's own check agrees with the
    // loop above.
    EXPECT_FALSE(log.Contains("Catalogue entry"));
}
}  // namespace

// A catalogue lookup that finds nothing answers with a blank entry that
// belongs to the spawner asked, not one shared by every spawner in the process.
#include <gtest/gtest.h>

#include "spawner/ObjectSpawner.h"
#include "support/GameFixture.h"

namespace {
using LookupMiss = GameFixture;

TEST_F(LookupMiss, EachSpawnerAnswersAMissWithItsOwnBlankEntry) {
    // Inactive objects: the spawners never start, the lookup needs no start-up.
    SceneObject* a = engine->CreateObject("A");
    SceneObject* b = engine->CreateObject("B");
    a->SetActive(false);
    b->SetActive(false);
    auto* first = a->AddComponent<ObjectSpawner>();
    auto* second = b->AddComponent<ObjectSpawner>();

    ObjectData* missA = first->GetObjectByName("no such entry");
    ASSERT_NE(missA, nullptr);
    missA->Name = "scribbled on";
    ObjectData* missB = second->GetObjectByName("no such entry either");
    ASSERT_NE(missB, nullptr);
    EXPECT_NE(missA, missB);
    EXPECT_EQ(missA->Name, "scribbled on") << "another spawner's lookup left this one's answer alone";
    EXPECT_TRUE(missB->Name.empty());
    EXPECT_TRUE(first->GetObjectByName("still none")->Name.empty()) << "every miss starts blank";
}
}  // namespace

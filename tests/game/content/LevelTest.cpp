/*
 * Loads the shipped scenes and plays them briefly. Scene 1, the level, has to come up with nothing
 * but info lines in the log, spawn every catalogue prop and stop a ray at its ground. Scene 0, the
 * menu, has to stay until NewGame takes it to scene 1. Frames are run after each load, because
 * icons, the first selection and scene changes are finished there.
 */
#include "ai/GroupManager.h"
#include "menus/Menu.h"
#include "platform/audio/AudioSystem.h"
#include "platform/physics/Physics.h"
#include "spawner/ObjectSpawner.h"
#include "support/SpawnerRig.h"

namespace {
class Level : public SpawnerRig {
protected:
    void SetUp() override {
        SpawnerRig::SetUp();
    }
};

TEST_F(Level, TheSandboxLoadsCleanlyAndIsPlayable) {
    ASSERT_TRUE(engine->LoadSceneNow(1));
    engine->RunFrames(30, 1.0f / 60.0f);  // one frame per catalogue icon, then the selection
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    for (auto& l : log.Lines())
        if (l.level != LogLevel::Info) ADD_FAILURE() << l.text;
    ASSERT_NE(ObjectSpawner::Instance, nullptr);
    for (auto& e : ObjectSpawner::Instance->propsObjects) EXPECT_NE(e->Sprite.Get(), nullptr) << e->Name;
    EXPECT_NE(GroupManager::Instance, nullptr);
    EXPECT_NE(engine->FindWithTag("Ground"), nullptr);
    EXPECT_NE(engine->FindWithTag("GameController"), nullptr);
    EXPECT_EQ(ObjectSpawner::Instance->selectedObject->Name, "Wooden Crate");
    EXPECT_TRUE(ObjectSpawner::Instance->isPreviewing);
    // Every catalogue entry spawns and settles without trouble.
    for (auto& e : ObjectSpawner::Instance->propsObjects) {
        ObjectSpawner::Instance->SelectItemToSpawn(e.Get(), true);
        // One frame between selecting and spawning lets the preview follow the new selection.
        engine->RunFrames(1, 1.0f / 60.0f);
        ObjectSpawner::Instance->SpawnObject();
        engine->RunFrames(20, 1.0f / 60.0f);
    }
    engine->Advance(3.0f);
    // Only errors count after the spawning, while the check before it refused warnings too.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    // The ground holds what falls on it.
    RaycastHit hit;
    // The ray starts at y = 10 and is 20 long, so it finds ground down to y = -10.
    EXPECT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::down(), hit, 20));
}

TEST_F(Level, TheMenuLoadsCleanlyAndItsStartLoadsTheLevel) {
    ASSERT_TRUE(engine->LoadSceneNow(0));
    engine->RunFrames(3, 1.0f / 60.0f);
    EXPECT_EQ(engine->ActiveScene().BuildIndex(), 0) << "the menu waits for the player";
    for (auto& l : log.Lines())
        if (l.level != LogLevel::Info) ADD_FAILURE() << l.text;
    Menu* menu = engine->FindObjectOfType<Menu>();
    ASSERT_NE(menu, nullptr);
    menu->NewGame();
    engine->RunFrames(1, 1.0f / 60.0f);
    EXPECT_EQ(engine->ActiveScene().BuildIndex(), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}
}  // namespace

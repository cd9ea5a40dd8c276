// The SAVES panel's actions as its buttons run them: new saves take the next
// free name, a delete needs a second tap, a grid cell steps its pair through
// hostile, neutral and ally.
#include <filesystem>

#include "ai/GroupManager.h"
#include "ai/GroupRelations.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "saves/SavesPanel.h"
#include "saves/SceneSaves.h"
#include "support/GameFixture.h"

namespace {
// Calls the panel's actions directly, without any button, in a small scene of a group manager and
// a canvas that carries the panel. The results are read from the saves folder through Files, from
// the static relation table, and from the objects found by path under SavesMenu. When a test
// changes slots or groups behind the panel's back, it calls Refresh before it goes on.
class SavesPanelTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        std::error_code ec;
        std::filesystem::remove_all(SceneSaves::Folder(), ec);
        SceneObject* gc = engine->CreateObject("GameController");
        gc->AddComponent<GroupManager>();
        SceneObject* o = engine->CreateObject("SavesMenu");
        o->AddComponent<Canvas>();
        panel = o->AddComponent<SavesPanel>();
        engine->Frame(1.0f / 60.0f);
    }
    std::vector<std::string> Files() {
        std::vector<std::string> out;
        for (const auto& s : SceneSaves::List()) out.push_back(s.fileName);
        // Sorted so that the comparisons do not depend on the order in which List gives the slots.
        std::sort(out.begin(), out.end());
        return out;
    }
    SavesPanel* panel = nullptr;
};

TEST_F(SavesPanelTest, NewSavesTakeTheNextFreeName) {
    panel->NewSave();
    panel->NewSave();
    EXPECT_EQ(Files(), (std::vector<std::string>{"Scene_1", "Scene_2"}));
    // Delete is given the name with a space and finds the file Scene_1. Number 1 is then the
    // lowest free one, so the next save fills the gap instead of becoming Scene_3.
    SceneSaves::Delete("Scene 1");
    panel->Refresh();
    panel->NewSave();
    EXPECT_EQ(Files(), (std::vector<std::string>{"Scene_1", "Scene_2"})) << "a freed name is taken again";
}

TEST_F(SavesPanelTest, ADeleteNeedsASecondTap) {
    panel->NewSave();
    panel->DeleteSlot(0);
    EXPECT_EQ(Files().size(), 1u) << "the first tap only asks";
    panel->DeleteSlot(0);
    EXPECT_TRUE(Files().empty());
    panel->DeleteSlot(0);  // an empty card: nothing to do
}

TEST_F(SavesPanelTest, AGridCellStepsItsPairBothWays) {
    // Starting from hostile, three steps make one full turn and end at hostile again.
    const Relation expected[] = {Relation::Neutral, Relation::Allied, Relation::Hostile};
    for (Relation r : expected) {
        // The cell is named as 2, 0, but the relation belongs to the pair, so both reading orders
        // must agree after each step.
        panel->StepRelation(2, 0);
        EXPECT_EQ(GroupRelations::Get(0, 2), r);
        EXPECT_EQ(GroupRelations::Get(2, 0), r);
    }
}

TEST_F(SavesPanelTest, TheGridHasACellForEveryRegisteredGroup) {
    // Adding a member is what makes group 4 known to the grid. Nothing is added to group 5, so the
    // last check expects no cell for it.
    GroupManager::Instance->AddToGroup(4, engine->CreateObject("Far"));
    GroupRelations::Set(1, 4, Relation::Neutral);
    panel->Refresh();
    SceneObject* cell = engine->Find("SavesMenu/SavesPanel/Groups/Grid/Cell4_1");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetComponentInChildren<Label>(true)->Text(), "NEUTRAL");
    SceneObject* row = engine->Find("SavesMenu/SavesPanel/Groups/Grid/Row4");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetComponentInChildren<Label>(true)->Text(), "Group 4");
    EXPECT_EQ(engine->Find("SavesMenu/SavesPanel/Groups/Grid/Cell5_1"), nullptr);
}

TEST_F(SavesPanelTest, ThePanelClosesWithTheSpawnMenu) {
    panel->SetOpen(true);
    EXPECT_TRUE(panel->IsOpen());
    engine->Frame(1.0f / 60.0f);  // no spawn menu open in this scene
    EXPECT_FALSE(panel->IsOpen());
}
}  // namespace

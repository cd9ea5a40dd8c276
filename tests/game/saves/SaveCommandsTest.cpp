// The scenario commands of saved scenes and relations, in the level: their
// members are checked before anything runs, a save and load round trip
// through the runner, and the relations grid answer.
#include <string>

#include "ai/GroupRelations.h"
#include "player/InteractiveWeapon.h"
#include "player/ShootBehaviour.h"
#include "saves/SceneSaves.h"
#include "../scenario/ScenarioRig.h"

namespace {
// Saves and loads the level, through JSON scenario commands in two tests and straight through
// SceneSaves for most of the last. SetUp empties the saves folder before the level loads, so a
// slot left by an earlier test cannot answer for a missing one. Replies are read by command index,
// and the relation table is static state that the commands and the direct calls to GroupRelations
// share.
class SaveCommands : public ScenarioRig {
protected:
    void SetUp() override {
        ScenarioRig::SetUp();
        std::error_code ec;
        // With the error_code overload a failed removal does not throw; the code is not looked at.
        std::filesystem::remove_all(SceneSaves::Folder(), ec);
        ASSERT_TRUE(engine->LoadSceneNow(1));
    }
};

TEST_F(SaveCommands, BadMembersAreRefusedBeforeAnythingRuns) {
    struct Case {
        const char* command;
        const char* named;
    };
    // Each row breaks one rule. The last has a good entry 0 before the bad entry 1, so the message
    // must carry the index of the entry at fault.
    const Case cases[] = {
        {R"({"cmd":"save"})", "\"slot\""},
        {R"({"cmd":"save","slot":""})", "\"slot\""},
        {R"({"cmd":"load","slot":7})", "\"slot\""},
        {R"({"cmd":"relations","set":{"0":1}})", "\"set\" must be an array"},
        {R"({"cmd":"relations","set":[[0,1]]})", "entry 0"},
        {R"({"cmd":"relations","set":[[0,0,"ally"]]})", "two different groups"},
        {R"({"cmd":"relations","set":[[0,1.5,"ally"]]})", "whole numbers"},
        {R"({"cmd":"relations","set":[[0,1001,"ally"]]})", "whole numbers"},
        {R"({"cmd":"relations","set":[[0,-1,"ally"]]})", "whole numbers"},
        {R"({"cmd":"relations","set":[[0,1,"ally"],[1,2,"friend"]]})", "entry 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        std::string message;
        // Check takes a whole scenario, so the lone command is wrapped in an array.
        EXPECT_FALSE(runner->Check(nlohmann::json::array({nlohmann::json::parse(c.command)}), message));
        EXPECT_NE(message.find(c.named), std::string::npos) << message;
    }
}

TEST_F(SaveCommands, ASavedSceneAndItsRelationsComeBackThroughTheRunner) {
    // The 1 is the status the run must end with: the last command fails, yet all seven replies
    // come back.
    auto r = Run(R"([
        {"cmd":"place","template":"templates/props/wooden_crate","at":[0,0.5,8],"group":1},
        {"cmd":"relations","set":[[0,1,"ally"],[2,1,"neutral"]]},
        {"cmd":"save","slot":"../Fort"},
        {"cmd":"relations","set":[[0,1,"hostile"],[1,2,"hostile"]]},
        {"cmd":"load","slot":"../Fort"},
        {"cmd":"relations"},
        {"cmd":"load","slot":"nothing here"}
    ])", 1);
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[1]["grid"][0][1], "ally");
    EXPECT_EQ(r[1]["grid"][1][2], "neutral");
    EXPECT_EQ(r[1]["grid"][0][0], "self");
    // Two dots and a slash become one underscore each, so "../Fort" is stored as "___Fort".
    EXPECT_EQ(r[2]["file"].get<std::string>(), (SceneSaves::Folder() / "___Fort.json").string());
    EXPECT_GE(r[2]["objects"].get<int>(), 1);
    EXPECT_EQ(r[4]["placed"], r[2]["objects"]);
    EXPECT_TRUE(r[4]["skipped"].empty());
    // Both pairs were made hostile after the save, so these values can only come from the file.
    // They are also read the other way round from how they were set, which checks that a relation
    // holds in both directions.
    EXPECT_EQ(r[5]["grid"][1][0], "ally");
    EXPECT_EQ(r[5]["grid"][2][1], "neutral");
    EXPECT_EQ(r[5]["groups"][0], "Red");
    EXPECT_TRUE(r[6].contains("error")) << "a missing slot is an error and changes nothing";
    // The failed load was the last command, so the table must still hold what the good load put
    // there.
    EXPECT_EQ(GroupRelations::Get(0, 1), Relation::Allied);
}

TEST_F(SaveCommands, TheWeaponsInHandComeBackInTheirSlots) {
    SceneObject* player = engine->FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    auto* inventory = player->GetComponent<ShootBehaviour>();
    ASSERT_NE(inventory, nullptr);
    engine->RunFrames(2, 1.0f / 60.0f);
    InteractiveWeapon* pistol = nullptr;
    for (InteractiveWeapon* w : engine->FindObjectsOfType<InteractiveWeapon>())
        if (const SavedTemplate* m = w->Owner().GetComponent<SavedTemplate>(); m && m->id == "templates/weapons/pistol")
            pistol = w;
    ASSERT_NE(pistol, nullptr);
    pistol->PickUp(true);
    ASSERT_EQ(inventory->WeaponIn(1), pistol);
    ASSERT_TRUE(SceneSaves::Save(*engine, "armed").ok);

    // With the pistol destroyed and slot 1 empty, a weapon found there after the load must come
    // from the file.
    engine->DestroyNow(&pistol->Owner());
    ASSERT_EQ(inventory->WeaponIn(1), nullptr);
    SceneSaves::LoadReport r = SceneSaves::Load(*engine, "armed");
    EXPECT_TRUE(r.skipped.empty()) << r.Message();
    InteractiveWeapon* back = inventory->WeaponIn(1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Owner().GetComponent<SavedTemplate>()->id, "templates/weapons/pistol");
    EXPECT_EQ(inventory->GetActiveWeapon(), 1);

    // A load replaces what is in hand by what was saved: here, nothing in slot 1.
    ASSERT_TRUE(SceneSaves::Save(*engine, "again").ok);
    // This reads "armed" a second time, now while the pistol from the first load is still in slot
    // 1.
    Run(R"([{"cmd":"load","slot":"armed"}])");
    EXPECT_NE(inventory->WeaponIn(1), back) << "the held pistol was made anew";
    EXPECT_NE(inventory->WeaponIn(1), nullptr);
}
}  // namespace

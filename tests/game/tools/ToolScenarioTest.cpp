// The tools' scenario commands: choosing a tool, the use control's answer,
// and what `query` says of frozen and outlined objects.
#include "../scenario/ScenarioRig.h"
#include "spawner/ObjectTool.h"

namespace {
// Drives the tools with JSON command lists and reads the answers back, one per command, so
// lines[i] belongs to command i. AddAim supplies the ObjectTool that a use command works through,
// and one test leaves it out to get the error. Bad arguments are reported with the index of their
// command.
class ToolScenario : public ScenarioRig {
protected:
    void AddAim() {
        SceneObject* o = engine->CreateObject("ToolAim");
        // The object stays inactive until the mask and the material are set, so the component
        // first becomes active with both in place.
        o->SetActive(false);
        auto* aim = o->AddComponent<ObjectTool>();
        aim->obstacleMask = LayerMask::Only(0);
        aim->freezeMaterial = engine->Assets().Load<Material>("materials/freeze");
        o->SetActive(true);
        spawner->objectTool = aim;
    }
};

TEST_F(ToolScenario, ToolTypesOutsideZeroToThreeAreRefusedBeforeAnythingRuns) {
    Build();
    // In order: a type past the range, a fraction, a missing type, and a use given an `on`.
    for (const char* bad : {R"([{"cmd":"tool","type":4}])", R"([{"cmd":"tool","type":1.5}])", R"([{"cmd":"tool"}])",
                            R"([{"cmd":"use","on":"crate"}])"}) {
        Run(bad, 2);
        EXPECT_NE(errors.find("command 0"), std::string::npos) << bad << ": " << errors;
    }
}

TEST_F(ToolScenario, UseAnswersWhatItFrozeOrRemovedAndQueryShowsIt) {
    Build();
    AddAim();
    // Looking at the sky first leaves the use at index 1 with nothing aimed and the crate
    // untouched while it is put down; the aim at index 4 then meets its collider as a new one. The
    // uses at 5 and 7 freeze and thaw the crate, and the one at 9 removes it.
    auto lines = Run(R"([
        {"cmd":"aim","from":[0,1.5,0],"at":[0,30,2]},
        {"cmd":"use"},
        {"cmd":"place","template":"templates/props/wooden_crate","at":[0,0.5,3]},
        {"cmd":"tool","type":2},
        {"cmd":"aim","at":[0,1.2,3]},
        {"cmd":"use"},
        {"cmd":"query","name":"Wooden Crate"},
        {"cmd":"use"},
        {"cmd":"tool","type":1},
        {"cmd":"use"},
        {"cmd":"advance","seconds":0.1},
        {"cmd":"query","name":"Wooden Crate"}
    ])");
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_TRUE(lines[1]["removed"].is_null());
    EXPECT_TRUE(lines[1]["frozen"].is_null()) << "nothing aimed";
    EXPECT_EQ(lines[3]["tool"], 2);
    int id = lines[2]["object"]["id"];
    EXPECT_EQ(lines[5]["frozen"]["id"], id);
    EXPECT_EQ(lines[5]["frozen"]["isFreeze"], true);
    EXPECT_TRUE(lines[5]["removed"].is_null());
    auto crate = lines[6]["objects"][0]["components"];
    EXPECT_EQ(crate["Freeze"]["isFreeze"], true);
    EXPECT_EQ(crate["ObjectForSpawn"]["outlined"], true);
    EXPECT_EQ(lines[7]["frozen"]["isFreeze"], false);
    EXPECT_EQ(lines[9]["removed"]["name"], "Wooden Crate");
    EXPECT_EQ(lines[9]["removed"]["id"], id);
    EXPECT_TRUE(lines[11]["objects"].empty());
}

TEST_F(ToolScenario, UseWithoutAToolAimIsAnErrorAndTheRunGoesOn) {
    Build();
    auto lines = Run(R"([{"cmd":"use"},{"cmd":"tool","type":0}])", 1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].contains("error"));
    EXPECT_EQ(lines[1]["tool"], 0);
}
}  // namespace

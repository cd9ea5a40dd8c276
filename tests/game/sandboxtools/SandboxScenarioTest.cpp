// The drag, undo and redo scenario commands: their checks before anything
// runs, and their answers.
#include "../scenario/ScenarioRig.h"
#include "platform/scene/Template.h"
#include "sandboxtools/DragTool.h"
#include "sandboxtools/UndoHistory.h"
#include "spawner/ObjectTool.h"

namespace {
// Runs JSON command scripts against a scene that has the spawner, its aim and the drag and undo
// template, then checks the answers or the error text. BuildWithTools has to come before Run,
// since it puts the tools in place and steps frames until the spawner has started up. Answers come
// back in command order, so a test finds one by the command's position in the script, counted from
// zero.
class SandboxScenario : public ScenarioRig {
protected:
    void BuildWithTools() {
        Build();
        SceneObject* o = engine->CreateObject("ToolAim");
        // The object stays inactive until the mask is set, so the aim does not become active
        // without it.
        o->SetActive(false);
        auto* aim = o->AddComponent<ObjectTool>();
        aim->obstacleMask = LayerMask::Only(0);
        o->SetActive(true);
        spawner->objectTool = aim;
        ASSERT_NE(Instantiate(engine->Assets().Load<Template>("templates/sandboxtools/drag_undo")), nullptr);
        for (int n = 0; n < 120 && !spawner->StartUpDone(); ++n) Frames(1);
    }
};

TEST_F(SandboxScenario, BadMembersAreRefusedBeforeAnythingRuns) {
    BuildWithTools();
    // In order: hold missing, hold given as a number, a pull and a turn too large, and a member
    // that undo and redo do not take.
    for (const char* bad : {R"([{"cmd":"drag"}])", R"([{"cmd":"drag","hold":1}])",
                            R"([{"cmd":"drag","hold":true,"pull":30}])", R"([{"cmd":"drag","hold":true,"turn":400}])",
                            R"([{"cmd":"undo","steps":2}])", R"([{"cmd":"redo","all":true}])"}) {
        Run(bad, 2);
        // The one command in the script has index 0, and the message must name it.
        EXPECT_NE(errors.find("command 0"), std::string::npos) << bad << ": " << errors;
    }
}

TEST_F(SandboxScenario, DragThenUndoAndRedoIt) {
    BuildWithTools();
    auto lines = Run(R"([
        {"cmd":"place","template":"templates/props/wooden_crate","at":[0,0.5,4]},
        {"cmd":"undo"},
        {"cmd":"drag","hold":true},
        {"cmd":"tool","type":3},
        {"cmd":"aim","from":[0,1.5,0],"at":[0,0.5,4]},
        {"cmd":"drag","hold":true,"pull":1},
        {"cmd":"aim","from":[0,1.5,0],"at":[0,2.5,4]},
        {"cmd":"advance","seconds":1},
        {"cmd":"drag","hold":false},
        {"cmd":"drag","hold":false},
        {"cmd":"undo"},
        {"cmd":"redo"},
        {"cmd":"redo"}
    ])", 1);
    // One answer per command, even though the drag at index 2 fails: an error does not stop the
    // ones after it.
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_TRUE(lines[1]["undone"].is_null()) << "nothing to undo yet";
    EXPECT_TRUE(lines[2].contains("error")) << "the drag tool is not in hand";
    EXPECT_EQ(lines[3]["tool"], 3);
    EXPECT_EQ(lines[5]["held"]["name"], "Wooden Crate");
    // The eye is 1 above and 4 behind the crate's centre, so it starts at the root of 17, about
    // 4.12, and the pull adds 1.
    EXPECT_NEAR(lines[5]["distance"].get<float>(), std::sqrt(1.0f + 16.0f) + 1.0f, 0.05f);
    EXPECT_EQ(lines[8]["released"]["name"], "Wooden Crate");
    EXPECT_TRUE(lines[8]["velocity"].is_array());
    EXPECT_TRUE(lines[9]["released"].is_null()) << "nothing held any more";
    EXPECT_EQ(lines[10]["undone"], "drag");
    // Zero steps left shows that the placing, the refused drag and the second, empty release were
    // not recorded.
    EXPECT_EQ(lines[10]["undo"], 0);
    EXPECT_EQ(lines[10]["redo"], 1);
    EXPECT_EQ(lines[11]["redone"], "drag");
    EXPECT_TRUE(lines[12]["redone"].is_null());
}
}  // namespace

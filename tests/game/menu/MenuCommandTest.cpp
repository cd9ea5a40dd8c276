// The scenario command `menu`: its members are checked before anything
// runs, and its answer says what the shelf shows; a slot's path taps it.
#include "MenuRig.h"
#include "platform/ui/UiSystem.h"
#include "game/ScenarioCommands.h"
#include "../scenario/ScenarioRig.h"

namespace {
// Feeds small JSON scripts to the scenario runner and compares the replies, one per command, with
// the spawner's own state. The UI module joins the engine before the world is built, and the menu
// is wired last because it needs the built spawner. The menu outlives a single script, so one test
// opens it in a first run and taps the path it was given in a second.
class MenuCommand : public ScenarioRig {
protected:
    void SetUp() override {
        ScenarioRig::SetUp();
        engine->AddModule(std::make_unique<UiSystem>());
        Build();
        ASSERT_NE(WireSpawnMenu(*engine, *spawner), nullptr);
    }
};

TEST_F(MenuCommand, BadMembersAreRefusedBeforeAnythingRuns) {
    struct Case {
        const char* file;
        const char* says;
    };
    // Each script breaks one rule: open missing, open not a boolean, an unknown category, an
    // unknown member. The last two carry a valid open, so finding the menu closed afterwards shows
    // that nothing ran before the check.
    const Case cases[] = {
        {R"([{"cmd":"menu"}])", "\"open\""},
        {R"([{"cmd":"menu","open":"yes"}])", "\"open\""},
        {R"([{"cmd":"menu","open":true,"category":"hats"}])", "\"category\""},
        {R"([{"cmd":"menu","open":true,"category":"props","page":2}])", "\"page\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto replies = Run(c.file, 2);
        EXPECT_TRUE(replies.empty());
        EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
        EXPECT_FALSE(spawner->IsMenuOpen());
    }
}

TEST_F(MenuCommand, OpensOnACategoryAnswersItsSlotsAndCloses) {
    // Two saved uses are what make this entry answer as unlocked with "LEFT 2"; Brick Stack gets
    // no record and stays locked.
    spawner->currentSave.purchasedList->push_back({"Mine", 2});
    auto r = Run(R"([{"cmd":"menu","open":true},
                     {"cmd":"menu","open":true,"category":"npc"},
                     {"cmd":"menu","open":true,"category":"tools"},
                     {"cmd":"menu","open":true,"category":"props"},
                     {"cmd":"menu","open":false}])");
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0]["open"], true);
    EXPECT_EQ(r[0]["category"], "props") << "the first showing opens the props";
    EXPECT_EQ(r[1]["category"], "npc");
    EXPECT_EQ(r[1]["slots"].size(), spawner->npcObjects.size());
    EXPECT_EQ(r[2]["category"], "tools");
    EXPECT_TRUE(r[2]["slots"].empty()) << "the shelf is hidden behind the tools";
    const auto& props = r[3]["slots"];
    ASSERT_EQ(props.size(), spawner->propsObjects.size());
    for (size_t i = 0; i < props.size(); ++i) EXPECT_EQ(props[i]["name"], spawner->propsObjects[i]->Name);
    // A name that is not on the shelf gives a null value whose members read as null, so the
    // comparisons below fail instead of throwing.
    auto slot = [&](const std::string& n) {
        for (const auto& s : props)
            if (s["name"] == n) return s;
        return nlohmann::json();
    };
    EXPECT_EQ(slot("Mine")["locked"], false);
    EXPECT_EQ(slot("Mine")["count"], "LEFT 2");
    EXPECT_EQ(slot("Brick Stack")["locked"], true);
    EXPECT_EQ(slot("Brick Stack")["count"], "");
    EXPECT_EQ(slot("Wooden Crate")["onScreen"], true);
    EXPECT_EQ(r[4]["open"], false);
    EXPECT_TRUE(r[4]["slots"].empty());
}

TEST_F(MenuCommand, ASlotsPathTakesATap) {
    auto r = Run(R"([{"cmd":"menu","open":true,"category":"props"}])");
    ASSERT_EQ(r.size(), 1u);
    std::string path;
    for (const auto& s : r[0]["slots"])
        if (s["name"] == "Traffic Cone") path = s["path"];
    ASSERT_FALSE(path.empty());
    auto t = Run(nlohmann::json::array({{{"cmd", "tap"}, {"path", path}}}).dump());
    ASSERT_EQ(t.size(), 1u);
    EXPECT_FALSE(t[0].contains("error")) << t[0].dump();
    // A reply without an error does not prove the right slot was hit; the selected entry does.
    ASSERT_NE(spawner->selectedObject, nullptr);
    EXPECT_EQ(spawner->selectedObject->Name, "Traffic Cone");
    EXPECT_FALSE(spawner->IsMenuOpen());
}
}  // namespace

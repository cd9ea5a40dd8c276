// The scenario `fight` command with props set out first and groups of mixed
// kinds, and the checks on those members.
#include <string>

#include "game/scenario/ScenarioRig.h"

namespace {

// Sends JSON command lists to the rig and reads back one reply per command. Two tests run a fight
// and then use later commands in the same list to see what the level holds, so the fight's own
// reply is checked against the world it left. The last test calls just the runner's Check, which
// takes a list and hands back a message, so its commands are refused without being run.
class FightCommand : public NpcLevelRig {};

TEST_F(FightCommand, PropsStandFirstAndAGroupMayMixKinds) {
    auto lines = Run(R"([
        {"cmd":"fight","groups":{"0":[["Rifleman",2],["Brawler",1]],"1":["Brawler",2]},
         "props":[{"template":"templates/props/wooden_crate","at":[0,0.5,0]},
                  {"template":"templates/props/sandbag","at":[4,0.3,0]}],"seconds":0.5},
        {"cmd":"query","name":"Wooden Crate"},
        {"cmd":"npc"}
    ])");
    ASSERT_EQ(lines.size(), 3u);
    const auto& f = lines[0];
    ASSERT_FALSE(f.contains("error")) << f;
    EXPECT_EQ(f["props"], 2);
    // The count covers the whole group, not one kind: 2 Rifleman and 1 Brawler make 3 under "0".
    EXPECT_EQ(f["placed"]["0"], 3);
    EXPECT_EQ(f["placed"]["1"], 2);
    EXPECT_NEAR(f["seconds"].get<double>(), 0.5, 0.02) << "both groups stand: the time ran out";
    EXPECT_GE(lines[1]["objects"].size(), 1u) << lines[1];
    // Group 0 holds both kinds, in the numbers asked for.
    int riflemen = 0, brawlers = 0, others = 0;
    // Both groups hold Brawlers, so a name alone can't tell them apart; the group number decides
    // which counter goes up.
    for (const auto& n : lines[2]["npcs"]) {
        if (n["group"] == 0 && n["name"] == "Rifleman") ++riflemen;
        else if (n["group"] == 0 && n["name"] == "Brawler") ++brawlers;
        else if (n["group"] == 1 && n["name"] == "Brawler") ++others;
    }
    EXPECT_EQ(riflemen, 2);
    EXPECT_EQ(brawlers, 1);
    EXPECT_EQ(others, 2);
}

TEST_F(FightCommand, AMissingPropTemplateOrNpcPlacesNothing) {
    auto lines = Run(R"([
        {"cmd":"fight","groups":{"0":["Rifleman",1],"1":["Brawler",1]},
         "props":[{"template":"templates/props/no_such_prop","at":[0,0,0]}]},
        {"cmd":"fight","groups":{"0":[["Rifleman",1],["Nobody",1]],"1":["Brawler",1]}},
        {"cmd":"npc"}
    ])", 1);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].value("error", "").find("props[0]"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].value("error", "").find("Nobody"), std::string::npos) << lines[1];
    // The good parts must not be left behind either: the first fight has sound groups beside its
    // missing prop, and the second lists a known Rifleman before Nobody.
    EXPECT_TRUE(lines[2]["npcs"].empty()) << lines[2];
}

TEST_F(FightCommand, BadPropsAndMixedGroupsAreRefusedBeforeAnythingRuns) {
    struct Case {
        const char* command;
        const char* named;
    };
    // The second case adds up kinds: 150 and 51 are each within the limit, but together they make
    // 201, one over 200.
    const Case cases[] = {
        {R"({"cmd":"fight","groups":{"0":[["Rifleman",3],["Brawler",0]]}})", "[\"0\"][1][1] must be a whole number"},
        {R"({"cmd":"fight","groups":{"0":[["Rifleman",150],["Brawler",51]]}})", "at most 200 NPCs in a group"},
        {R"({"cmd":"fight","groups":{"0":[["Rifleman",3],[]]}})", "[\"0\"][1] must be [NPC name, count]"},
        {R"({"cmd":"fight","groups":{"0":["Rifleman",1]},"props":{"template":"a"}})", "\"props\" must be"},
        {R"({"cmd":"fight","groups":{"0":["Rifleman",1]},"props":[{"template":"a"}]})", "(at [0][\"at\"])"},
        {R"({"cmd":"fight","groups":{"0":["Rifleman",1]},"props":[{"template":"a","at":[0,0,"x"]}]})", "(at [0][\"at\"][2])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        std::string message;
        EXPECT_FALSE(runner->Check(nlohmann::json::array({nlohmann::json::parse(c.command)}), message));
        EXPECT_NE(message.find(c.named), std::string::npos) << message;
    }
}

}  // namespace

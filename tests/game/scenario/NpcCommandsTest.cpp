// The scenario commands for NPCs in the level: what `npc` and `cover`
// report, a scripted head shot through `damage`, a `fight` between two
// groups, and the checks on their members.
#include <string>

#include "ScenarioRig.h"

namespace {

// Runs lists of JSON commands against NPCs in the level and reads the replies by command index.
// Find picks an NPC out of an `npc` reply by the id that `place` returned, so the tests need not
// know the order of the list. The refusal test stops at Check and runs nothing; the others let the
// commands act, and expect status 1 where one of them must answer with an error.
class NpcCommands : public NpcLevelRig {
protected:
    // The one NPC of an `npc` reply with this id.
    static const nlohmann::json* Find(const nlohmann::json& reply, int id) {
        // The result points into the reply itself, so the reply has to outlive it. It is null when
        // no entry has the id.
        for (auto& n : reply["npcs"])
            if (n["id"] == id) return &n;
        return nullptr;
    }
};

TEST_F(NpcCommands, BadMembersAreRefusedBeforeAnythingRuns) {
    struct Case {
        const char* command;
        const char* named;  // the member the message names
    };
    // A group's count must be a whole number from 1 to 200, and the total over all groups at most
    // 400: the row with 200 + 200 + 1 = 401 keeps to the first limit in each group and breaks only
    // the second.
    const Case cases[] = {
        {R"({"cmd":"fight","groups":[["Rifleman",5]]})", "\"groups\" must be an object"},
        {R"({"cmd":"fight","groups":{}})", "\"groups\" must map"},
        {R"({"cmd":"fight","groups":{"red":["Rifleman",5]}})", "\"groups\" must map"},
        {R"({"cmd":"fight","groups":{"1001":["Rifleman",5]}})", "\"groups\" must map"},
        {R"({"cmd":"fight","groups":{"0":["Rifleman",0]}})", "\"groups\" must map"},
        {R"({"cmd":"fight","groups":{"0":["Rifleman",2.5]}})", "\"groups\" must map"},
        {R"({"cmd":"fight","groups":{"0":["Rifleman",201]}})", "\"groups\" must map"},
        {R"({"cmd":"fight","groups":{"0":["",5]}})", "\"groups\" must map"},
        {R"({"cmd":"fight","groups":{"0":["Rifleman",200],"1":["Brawler",200],"2":["Brawler",1]}})", "at most 400"},
        {R"({"cmd":"fight","groups":{"0":["Rifleman",5]},"seconds":-1})", "\"seconds\""},
        {R"({"cmd":"fight"})", "\"groups\""},
        {R"({"cmd":"npc","id":1.5})", "\"id\""},
        {R"({"cmd":"damage","name":"Rifleman","amount":5,"part":""})", "\"part\""},
        {R"({"cmd":"cover","all":true})", "\"all\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        std::string message;
        EXPECT_FALSE(runner->Check(nlohmann::json::array({nlohmann::json::parse(c.command)}), message));
        EXPECT_NE(message.find(c.named), std::string::npos) << message;
    }
}

TEST_F(NpcCommands, NpcReportsTheBrainAndAHeadShotCostsTenTimesABodyHit) {
    // The first `npc` comes before the damage commands, so its reply holds the health from before
    // the hits.
    auto lines = Run(R"([
        {"cmd":"place","template":"templates/npc/rifleman","at":[-6,0.1,0],"group":0},
        {"cmd":"place","template":"templates/npc/brawler","at":[6,0.1,0],"group":1},
        {"cmd":"advance","seconds":0.1},
        {"cmd":"npc"},
        {"cmd":"damage","name":"Brawler","amount":5},
        {"cmd":"damage","name":"Rifleman","amount":5,"part":"head"},
        {"cmd":"damage","name":"Rifleman","amount":5,"part":"tail"},
        {"cmd":"npc","id":-1}
    ])", 1);
    ASSERT_EQ(lines.size(), 8u);
    int rifleman = lines[0]["object"]["id"], brawler = lines[1]["object"]["id"];
    // Points into lines, which lives to the end of the test, so the old health can still be read
    // after the second Run.
    const nlohmann::json* r = Find(lines[3], rifleman);
    ASSERT_NE(r, nullptr) << lines[3];
    EXPECT_EQ((*r)["name"], "Rifleman");
    EXPECT_EQ((*r)["group"], 0);
    EXPECT_EQ((*r)["state"], "ai/states/shooter/patrol");
    EXPECT_EQ((*r)["bullets"], 30);
    // A spot that is not taken is reported as JSON null, not left out.
    EXPECT_EQ((*r)["coverSpot"], nullptr);
    EXPECT_EQ((*r)["Aiming"], false);
    EXPECT_EQ((*r)["dead"], false);
    const nlohmann::json* b = Find(lines[3], brawler);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ((*b)["state"], "ai/states/melee/patrol");
    // The command said "head"; the reply gives the part's own spelling.
    EXPECT_EQ(lines[5]["part"], "Head");
    EXPECT_TRUE(lines[6].contains("error")) << "no part of that name";
    EXPECT_TRUE(lines[7].contains("error")) << "no NPC of that id";

    // A second run acts on the same scene, so this reply shows the health after the hits.
    auto after = Run(R"([{"cmd":"npc"}])");
    float bodyHit = (*b)["health"].get<float>() - (*Find(after[0], brawler))["health"].get<float>();
    // A head hit of 5 costs 5 * 10 = 50. The refused "tail" hit went to the same rifleman, so a
    // difference above 50 would mean that it had done damage too.
    float headShot = (*r)["health"].get<float>() - (*Find(after[0], rifleman))["health"].get<float>();
    EXPECT_FLOAT_EQ(bodyHit, 5);
    EXPECT_FLOAT_EQ(headShot, 50);
}

TEST_F(NpcCommands, CoverListsTheIndexOnceAnNpcHasBuiltIt) {
    // The advance gives the rifleman frames in which the cover index gets built; `cover` then
    // lists it.
    auto lines = Run(R"([
        {"cmd":"place","template":"templates/npc/rifleman","at":[0,0.1,0],"group":0},
        {"cmd":"advance","seconds":0.2},
        {"cmd":"cover"}
    ])");
    ASSERT_EQ(lines.size(), 3u);
    auto& covers = lines[2]["covers"];
    ASSERT_GE(covers.size(), 1u) << "the level's walls and blocks are cover";
    for (auto& c : covers) {
        EXPECT_TRUE(c["id"].is_number_integer());
        // Each spot is a point of three coordinates.
        for (auto& p : c["spots"]) EXPECT_EQ(p.size(), 3u);
    }
}

TEST_F(NpcCommands, AFightOfFiveAgainstFiveEndsWithOneSideStanding) {
    // "Nobody" is well formed, so it passes the check made before the run and fails only when its
    // turn comes. The status is therefore 1 and the first fight still has its reply.
    auto lines = Run(R"([
        {"cmd":"fight","groups":{"0":["Rifleman",5],"1":["Brawler",5]},"seconds":120},
        {"cmd":"fight","groups":{"0":["Nobody",1]}}
    ])", 1);
    ASSERT_EQ(lines.size(), 2u);
    auto& f = lines[0];
    ASSERT_FALSE(f.contains("error")) << f;
    EXPECT_EQ(f["placed"]["0"], 5);
    EXPECT_EQ(f["placed"]["1"], 5);
    int left0 = f["survivors"]["0"], left1 = f["survivors"]["1"];
    // Survivors and deaths must add up to the five placed, so no fighter is lost or counted twice.
    EXPECT_EQ(left0 + f["deaths"]["0"].get<int>(), 5);
    EXPECT_EQ(left1 + f["deaths"]["1"].get<int>(), 5);
    // Either side may win, and both may be down at the end.
    EXPECT_TRUE(left0 == 0 || left1 == 0) << f;
    EXPECT_LT(f["seconds"].get<double>(), 120.0) << "it stopped once a side was down";
    ASSERT_TRUE(f["lastDeath"].is_number()) << f;
    // The fight ends with the death that decides it, give or take 0.05 seconds, which is three
    // frames at 60 a second.
    EXPECT_NEAR(f["lastDeath"].get<double>(), f["seconds"].get<double>(), 0.05);
    EXPECT_TRUE(lines[1].contains("error")) << "no such NPC in the catalogue";
}

}  // namespace

// Choosing an NPC entry puts a see-through preview of it under the aim; the
// preview is no fighter, so `npc` lists only the placed NPC.
TEST_F(NpcCommands, TheSpawnersPreviewOfAnNpcIsNotListed) {
    // The entry is selected first, so its preview can be in the scene when `npc` is asked.
    auto lines = Run(R"([
        {"cmd":"select","name":"Rifleman"},
        {"cmd":"place","template":"templates/npc/brawler","at":[6,0.1,0],"group":1},
        {"cmd":"advance","seconds":0.1},
        {"cmd":"npc"}
    ])", 0);
    ASSERT_EQ(lines.size(), 4u);
    ASSERT_FALSE(lines[0].contains("error")) << lines[0];
    auto& npcs = lines[3]["npcs"];
    // The exact count matters: a listed preview would be a second entry beside the brawler.
    ASSERT_EQ(npcs.size(), 1u) << npcs;
    EXPECT_EQ(npcs[0]["name"], "Brawler");
}

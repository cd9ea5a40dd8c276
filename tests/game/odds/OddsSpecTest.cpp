// The fight file: the shapes it takes (one kind or several per group, props,
// a time limit) and the member each bad one is refused at.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "odds/OddsJob.h"

namespace {

// Feeds JSON to OddsSpec::Parse and ParseFile and looks at either the filled spec or the start of
// the error, which leads with the path of the bad member. A good spec is also written out with
// ToJson and parsed again, since that is how it reaches the workers. The last test calls
// CheckOddsGroups and CheckOddsProps, which return a message, empty when the value is accepted.
TEST(OddsSpec, GoodFilesAreRead) {
    OddsSpec spec;
    std::string error;
    ASSERT_TRUE(OddsSpec::Parse(nlohmann::json::parse(R"({"groups":{"10":["Brawler",2],"2":[["Rifleman",3],["Brawler",1]]},
        "props":[{"template":"templates/props/crate","at":[1,0,-2.5]}],"seconds":12.5})"),
                                spec, error))
        << error;
    // Groups by number, not by the text order of their keys.
    ASSERT_EQ(spec.groups.size(), 2u);
    // As text "10" sorts before "2", and JSON object keys come in that order, so the parser has to
    // sort by number for group 2 to come first.
    EXPECT_EQ(spec.groups[0].group, 2);
    ASSERT_EQ(spec.groups[0].fighters.size(), 2u);
    EXPECT_EQ(spec.groups[0].fighters[1].npc, "Brawler");
    // Adds up the kinds: 3 Rifleman and 1 Brawler.
    EXPECT_EQ(spec.groups[0].Count(), 4);
    EXPECT_EQ(spec.groups[1].group, 10);
    // Gives the position in the sorted list, not the group number, and -1 for a number that is not
    // there: group 10 is at index 1.
    EXPECT_EQ(spec.IndexOf(10), 1);
    EXPECT_EQ(spec.IndexOf(3), -1);
    ASSERT_EQ(spec.props.size(), 1u);
    EXPECT_EQ(spec.props[0].templateId, "templates/props/crate");
    EXPECT_FLOAT_EQ(spec.props[0].at.z, -2.5f);
    EXPECT_DOUBLE_EQ(spec.seconds, 12.5);
    EXPECT_EQ(OddsGroupLabel(spec.groups[0]), "3 Rifleman + 1 Brawler");

    // What it writes for the workers reads back the same.
    OddsSpec again;
    ASSERT_TRUE(OddsSpec::Parse(spec.ToJson(), again, error)) << error;
    // Comparing the written form covers the members ToJson writes in one go, without listing them
    // here.
    EXPECT_EQ(again.ToJson(), spec.ToJson());

    // Without props and seconds: none, and a minute.
    ASSERT_TRUE(OddsSpec::Parse(nlohmann::json::parse(R"({"groups":{"0":["Rifleman",5],"1":["Brawler",5]}})"), spec, error));
    // The same spec is parsed into again and still held a prop and 12.5 s from the first file, so
    // the defaults must replace old values and not just fill an empty spec.
    EXPECT_TRUE(spec.props.empty());
    EXPECT_DOUBLE_EQ(spec.seconds, 60);
}

TEST(OddsSpec, BadFilesNameTheMember) {
    struct Case {
        const char* file;
        const char* error;  // the start of the message
    };
    // Most entries break a single rule; a few need a second look. Keys are visited in text order,
    // so "01" comes before "1" and it is "1" that repeats group 1. The kinds 150 and 60 are each
    // allowed but make 210, over the 200 for a group. Groups of 200, 200 and 1 are each allowed
    // but make 401, over the 400 for a fight.
    const Case cases[] = {
        {R"([1,2])", "must be an object"},
        {R"({"seconds":5})", "groups: must be given"},
        {R"({"groups":{"0":["Rifleman",5],"1":["Brawler",5]},"speed":2})", "\"speed\" is not a member"},
        {R"({"groups":[]})", "groups: must be an object"},
        {R"({"groups":{"0":["Rifleman",5]}})", "groups: must name at least two groups"},
        {R"({"groups":{"0":["Rifleman",5],"x":["Brawler",5]}})", "groups[\"x\"]: is not a group number"},
        {R"({"groups":{"0":["Rifleman",5],"1001":["Brawler",5]}})", "groups[\"1001\"]: is not a group number"},
        {R"({"groups":{"1":["Rifleman",5],"01":["Brawler",5]}})", "groups[\"1\"]: names a group given before"},
        {R"({"groups":{"0":["Rifleman"],"1":["Brawler",5]}})", "groups[\"0\"]: must be [NPC name, count]"},
        {R"({"groups":{"0":["",5],"1":["Brawler",5]}})", "groups[\"0\"][0]: must be an NPC name"},
        {R"({"groups":{"0":["Rifleman",0],"1":["Brawler",5]}})", "groups[\"0\"][1]: must be a whole number from 1 to 200"},
        {R"({"groups":{"0":["Rifleman",2.5],"1":["Brawler",5]}})", "groups[\"0\"][1]: must be a whole number"},
        {R"({"groups":{"0":[["Rifleman",3],["Brawler",-1]],"1":["Brawler",5]}})", "groups[\"0\"][1][1]: must be a whole number"},
        {R"({"groups":{"0":[["Rifleman",3],"Brawler"],"1":["Brawler",5]}})", "groups[\"0\"][1]: must be [NPC name, count]"},
        {R"({"groups":{"0":[],"1":["Brawler",5]}})", "groups[\"0\"]: must be [NPC name, count]"},
        {R"({"groups":{"0":[["Rifleman",150],["Brawler",60]],"1":["Brawler",5]}})", "groups[\"0\"]: must place at most 200"},
        {R"({"groups":{"0":["Rifleman",200],"1":["Brawler",200],"2":["Brawler",1]}})", "groups: must place at most 400"},
        {R"({"groups":{"0":["Rifleman",5],"1":["Brawler",5]},"props":{}})", "props: must be a list"},
        {R"({"groups":{"0":["Rifleman",5],"1":["Brawler",5]},"props":[{"at":[0,0,0]}]})", "props[0][\"template\"]: must be a template id"},
        {R"({"groups":{"0":["Rifleman",5],"1":["Brawler",5]},"props":[{"template":"t","at":[0,0]}]})", "props[0][\"at\"]: must be [x, y, z]"},
        {R"({"groups":{"0":["Rifleman",5],"1":["Brawler",5]},"props":[{"template":"t"}]})", "props[0][\"at\"]: must be given"},
        {R"({"groups":{"0":["Rifleman",5],"1":["Brawler",5]},"props":[{"template":"t","at":[0,1e9,0]}]})", "props[0][\"at\"][1]: must be a number"},
        {R"({"groups":{"0":["Rifleman",5],"1":["Brawler",5]},"props":[{"template":"t","at":[0,0,0],"spin":1}]})", "props[0][\"spin\"]: is not a member"},
        {R"({"groups":{"0":["Rifleman",5],"1":["Brawler",5]},"seconds":0})", "seconds: must be a number"},
        {R"({"groups":{"0":["Rifleman",5],"1":["Brawler",5]},"seconds":3601})", "seconds: must be a number"},
        {R"({"groups":{"0":["Rifleman",5],"1":["Brawler",5]},"seconds":"long"})", "seconds: must be a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        OddsSpec spec;
        // Neither the default of 60 nor a value used in the files above, so finding 7 afterwards
        // shows that a refused parse wrote nothing.
        spec.seconds = 7;
        std::string error;
        EXPECT_FALSE(OddsSpec::Parse(nlohmann::json::parse(c.file), spec, error));
        // Searching backwards from position 0 can match just at the start, so this tests that the
        // message begins with the expected text.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_DOUBLE_EQ(spec.seconds, 7) << "a refused file leaves the spec alone";
    }
}

TEST(OddsSpec, FileErrorsStartWithTheFile) {
    auto dir = std::filesystem::temp_directory_path() / ("odds-spec-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        const char* name;
        const char* text;  // null: no file
        const char* error;
    };
    const Case cases[] = {
        {"missing.json", nullptr, "cannot be read"},
        {"broken.json", "{\"groups\":", "is not JSON"},
        {"bad.json", R"({"groups":{"0":["Rifleman",5],"1":["Brawler",0]}})", "groups[\"1\"][1]: must be a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = dir / c.name;
        // The unnamed stream is closed at the end of the statement, so the text is on disk before
        // ParseFile opens it. A null text leaves the file out, which is the "cannot be read" case.
        if (c.text) std::ofstream(file) << c.text;
        OddsSpec spec;
        std::string error;
        EXPECT_FALSE(OddsSpec::ParseFile(file, spec, error));
        // The path comes first and the usual message follows, so an error from a file's content
        // keeps the member path seen in the test above.
        EXPECT_EQ(error.rfind(file.string() + ": " + c.error, 0), 0u) << error;
    }
    std::filesystem::remove_all(dir);
}

// The fight command checks its members with the same rules, and keeps the
// words older scripts' readers look for.
TEST(OddsSpec, TheCommandChecksKeepTheirShape) {
    // Looser than the fight file, where the same single group is refused for want of a second.
    EXPECT_EQ(CheckOddsGroups(nlohmann::json::parse(R"({"0":["Rifleman",5]})")), "") << "one group may stand alone";
    EXPECT_EQ(CheckOddsGroups(nlohmann::json::parse(R"({"0":[["Rifleman",2],["Brawler",3]],"1":["Brawler",1]})")), "");
    std::string wrong = CheckOddsGroups(nlohmann::json::parse(R"({"0":[["Rifleman",2],["Brawler",0]]})"));
    EXPECT_EQ(wrong.rfind("must map group numbers", 0), 0u) << wrong;
    // The command's wording puts the member path straight before the rule with no colon, unlike
    // the file's "groups[\"0\"][1]: must be".
    EXPECT_NE(wrong.find("[\"0\"][1][1] must be a whole number"), std::string::npos) << wrong;
    EXPECT_EQ(CheckOddsProps(nlohmann::json::parse(R"([{"template":"a","at":[0,0,0]}])")), "");
    // The first prop is good, so the index must be 1. The second has an empty template and no
    // position, and the template is the one reported.
    wrong = CheckOddsProps(nlohmann::json::parse(R"([{"template":"a","at":[0,0,0]},{"template":""}])"));
    EXPECT_NE(wrong.find("[1][\"template\"]"), std::string::npos) << wrong;
}

}  // namespace

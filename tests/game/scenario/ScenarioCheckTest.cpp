// The whole scenario is checked before its first command runs: a bad member
// anywhere stops the run with status 2, a message naming the command's index
// and the member, and no frame stepped.
#include <filesystem>
#include <fstream>
#include <set>

#include "ScenarioRig.h"

namespace {
// Hands scenarios to the runner as text through Run, as a file through RunFile, or already parsed
// straight to Check. The first two return the reply lines, which must be empty for a refused
// scenario, and leave the message in errors. The tests that expect refusals from a run also look
// at the frame count at their end, which must still be 0. TempFile notes the folder it writes to,
// and TearDown removes it.
class ScenarioCheck : public ScenarioRig {
protected:
    std::filesystem::path TempFile(const std::string& name, const std::string& bytes) {
        // The process id in the folder's name keeps test processes that run side by side out of
        // each other's files.
        std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("scenario-check-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // The same folder is added on each call. That does no harm, since remove_all on a path
        // that is already gone simply removes nothing.
        dirs.push_back(dir);
        std::filesystem::path file = dir / name;
        // Binary mode and a stream that closes at once: the runner finds exactly these bytes,
        // including the ones that are not valid text.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    void TearDown() override {
        for (auto& d : dirs) std::filesystem::remove_all(d);
        ScenarioRig::TearDown();
    }
    std::vector<std::filesystem::path> dirs;
};

TEST_F(ScenarioCheck, BadArgumentsAnywhereStopTheRunBeforeItStarts) {
    // The level is loaded so that a command which got past the check would have a scene to act on.
    ASSERT_TRUE(engine->LoadSceneNow(1));
    // In rows with two commands the first is good, and it must not run although only command 1 is
    // at fault. 1e39 and 1e308 fit into a double but not into a float, whose largest value is
    // about 3.4e38, so the range has to be checked before the number is narrowed.
    struct Case {
        const char* text;
        const char* where;   // the command's index
        const char* member;  // the member named
    } cases[] = {
        // Integers from floats out of range: converting them would be undefined.
        {R"([{"cmd":"advance","seconds":0.1},{"cmd":"query","group":1e10}])", "command 1", "\"group\""},
        {R"([{"cmd":"place","template":"templates/props/red_barrel","at":[0,1,0],"group":1e10}])", "command 0",
         "\"group\""},
        {R"([{"cmd":"query","group":-1e10}])", "command 0", "\"group\""},
        {R"([{"cmd":"query","group":1.5}])", "command 0", "\"group\""},
        {R"([{"cmd":"query","group":1001}])", "command 0", "\"group\""},
        {R"([{"cmd":"query","group":"red"}])", "command 0", "\"group\""},
        // Durations: over an hour, beyond float range, negative, missing, not a number.
        {R"([{"cmd":"advance","seconds":1e9}])", "command 0", "\"seconds\""},
        {R"([{"cmd":"advance","seconds":3600.5}])", "command 0", "\"seconds\""},
        {R"([{"cmd":"advance","seconds":1e39}])", "command 0", "\"seconds\""},
        {R"([{"cmd":"advance","seconds":1e308}])", "command 0", "\"seconds\""},
        {R"([{"cmd":"advance","seconds":-0.5}])", "command 0", "\"seconds\""},
        {R"([{"cmd":"advance"}])", "command 0", "\"seconds\""},
        {R"([{"cmd":"advance","seconds":"2"}])", "command 0", "\"seconds\""},
        {R"([{"cmd":"button","name":"Jump","hold":1e39}])", "command 0", "\"hold\""},
        {R"([{"cmd":"button","name":"Jump","hold":-1}])", "command 0", "\"hold\""},
        // Unknown members are refused rather than ignored.
        {R"([{"cmd":"advance","seconds":1,"frames":3}])", "command 0", "\"frames\""},
        {R"([{"cmd":"catalogue","page":2}])", "command 0", "\"page\""},
        // Points.
        {R"([{"cmd":"place","template":"templates/props/red_barrel","at":[0,1]}])", "command 0", "\"at\""},
        {R"([{"cmd":"place","template":"templates/props/red_barrel","at":[0,"1",0]}])", "command 0", "\"at\""},
        {R"([{"cmd":"aim","at":[0,1e39,0]}])", "command 0", "\"at\""},
        {R"([{"cmd":"aim","from":[0,0,0]}])", "command 0", "\"at\""},
        {R"([{"cmd":"place","at":[0,1,0]}])", "command 0", "\"template\""},
        // Amounts, flags, choices, names.
        {R"([{"cmd":"damage","name":"Crate","amount":1e39}])", "command 0", "\"amount\""},
        {R"([{"cmd":"damage","name":"Crate","amount":-5}])", "command 0", "\"amount\""},
        {R"([{"cmd":"ads","fill":1}])", "command 0", "\"fill\""},
        {R"([{"cmd":"ads","watch":"later"}])", "command 0", "\"watch\""},
        {R"([{"cmd":"key","name":"mouse 99999999999"}])", "command 0", "\"name\""},
        {R"([{"cmd":"key","name":""}])", "command 0", "\"name\""},
        {R"([{"cmd":"select"}])", "command 0", "\"name\""},
        {R"([{"cmd":"select","name":null}])", "command 0", "\"name\""},
        {R"([{"cmd":"tap","path":7}])", "command 0", "\"path\""},
        {R"([{"cmd":"screenshot","file":""}])", "command 0", "\"file\""},
        // The command itself.
        {R"([{"cmd":"advance","seconds":1},{"cmd":"fly"}])", "command 1", "unknown command \"fly\""},
        {R"([{"seconds":1}])", "command 0", "\"cmd\""},
        {R"([{"cmd":5}])", "command 0", "\"cmd\""},
        {R"([7])", "command 0", "an object"},
        {R"({"cmd":"advance"})", "scenario", "a JSON array"},
    };
    for (auto& c : cases) {
        // The 2 is the status for a scenario refused as a whole, as opposed to the 1 for a command
        // that fails while running.
        auto lines = Run(c.text, 2);
        EXPECT_TRUE(lines.empty()) << c.text;
        EXPECT_NE(errors.find(c.where), std::string::npos) << c.text << " -> " << errors;
        EXPECT_NE(errors.find(c.member), std::string::npos) << c.text << " -> " << errors;
    }
    // Checked once after the loop: the count would keep a frame stepped by any of the rows.
    EXPECT_EQ(engine->FrameCount(), 0);
}

TEST_F(ScenarioCheck, EveryErrorOfTheJsonReaderIsAClearRefusal) {
    // 1e400 is written correctly but exceeds a double, which ends near 1.8e308. The byte C3 opens
    // a two-byte UTF-8 character, and the closing quote follows where its second byte should be.
    // The third text lacks its last bracket.
    struct Case {
        const char* bytes;
        const char* message;
    } cases[] = {
        {R"([{"cmd":"advance","seconds":1e400}])", "not valid JSON"},  // beyond double range
        {"[{\"cmd\":\"select\",\"name\":\"Caf\xC3\"}]", "not valid JSON"},  // a character cut in half
        {R"([{"cmd":"advance","seconds":1})", "not valid JSON"},
        {"", "not valid JSON"},
    };
    for (auto& c : cases) {
        // Each row overwrites the same bad.json, since opening the stream for writing empties the
        // file.
        auto lines = RunFile(TempFile("bad.json", c.bytes).string(), 2);
        EXPECT_TRUE(lines.empty()) << c.bytes;
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
    // A file that cannot be opened ends with the same status but has a message of its own.
    RunFile("/nonexistent/scenario.json", 2);
    EXPECT_NE(errors.find("cannot open"), std::string::npos) << errors;
    EXPECT_EQ(engine->FrameCount(), 0);
}

TEST_F(ScenarioCheck, MembersAtTheirLimitsAreAccepted) {
    // Check looks at the form of the members and not at the scene, so the template "t" and the
    // name "x" need not exist. A group of 2.0 passes because its value is whole, and `query` takes
    // an empty name where `key` does not.
    const char* cases[] = {
        R"([{"cmd":"advance","seconds":3600}])",
        R"([{"cmd":"advance","seconds":0}])",
        R"([{"cmd":"button","name":"Jump","hold":0}])",
        R"([{"cmd":"query","group":0},{"cmd":"query","group":1000},{"cmd":"query","group":2.0}])",
        R"([{"cmd":"query","name":"","tag":""}])",
        R"([{"cmd":"place","template":"t","at":[-100000,0,100000],"group":1000}])",
        R"([{"cmd":"aim","at":[1e-30,0,0]}])",
        R"([{"cmd":"damage","name":"x","amount":0},{"cmd":"damage","name":"x","amount":1000000}])",
        R"([{"cmd":"key","name":"mouse 0"},{"cmd":"key","name":"mouse 4"},{"cmd":"key","name":"mouse"}])",
        R"([{"cmd":"ads"},{"cmd":"ads","fill":false,"watch":"skip"}])",
        R"([])",
    };
    for (const char* text : cases) {
        std::string message;
        EXPECT_TRUE(runner->Check(nlohmann::json::parse(text), message)) << text << " -> " << message;
    }
    // These lie just past the limits accepted above: 3600.001 against 3600 seconds, "mouse 5"
    // against "mouse 4", and a coordinate of -100000.5 against -100000.
    const char* refused[] = {
        R"([{"cmd":"advance","seconds":3600.001}])",
        R"([{"cmd":"query","group":-1}])",
        R"([{"cmd":"place","template":"t","at":[-100000.5,0,0]}])",
        R"([{"cmd":"damage","name":"x","amount":1000000.5}])",
        R"([{"cmd":"key","name":"mouse 5"}])",
    };
    for (const char* text : refused) {
        std::string message;
        EXPECT_FALSE(runner->Check(nlohmann::json::parse(text), message)) << text;
    }
}

// Every command the README shows is one the runner takes as written, and
// every command the runner knows is shown there.
TEST_F(ScenarioCheck, TheReadmeExamplesAreValidScenarios) {
    // Without SANDBOX_SOURCE the README is looked for in the working directory.
    std::ifstream in(std::string(std::getenv("SANDBOX_SOURCE") ? std::getenv("SANDBOX_SOURCE") : ".") + "/README.md");
    ASSERT_TRUE(in) << "README.md not found; set SANDBOX_SOURCE";
    std::string line;
    bool inSection = false;
    std::set<std::string> shown;
    while (std::getline(in, line)) {
        // Each second-level heading switches the section on or off. Deeper headings start with
        // "###", do not match "## ", and so leave it as it is.
        if (line.rfind("## ", 0) == 0) inSection = line == "## Scenarios";
        // Only table rows whose first cell opens with a JSON object in backquotes are examples.
        if (!inSection || line.rfind("| `{", 0) != 0) continue;
        // The object starts at index 3, and its closing brace at p is kept by a length of p - 2.
        // For {"cmd":"ads"} the brace is at 15, so 13 characters are taken. A row without the
        // closing pair yields the rest of the line, which then fails to parse.
        std::string example = line.substr(3, line.find("}`", 3) - 2);
        // With exceptions turned off a bad example gives a discarded value, so the assertion can
        // print the text at fault.
        nlohmann::json command = nlohmann::json::parse(example, nullptr, false);
        ASSERT_FALSE(command.is_discarded()) << example;
        std::string message;
        EXPECT_TRUE(runner->Check(nlohmann::json::array({command}), message)) << example << " -> " << message;
        shown.insert(command.value("cmd", ""));
    }
    // The other direction: a command missing from the table fails here, and so does each command
    // if the section is not found at all.
    for (auto& [name, _] : runner->Commands()) EXPECT_TRUE(shown.count(name)) << name << " is not in the README";
}
}  // namespace

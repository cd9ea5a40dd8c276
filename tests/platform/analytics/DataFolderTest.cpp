/*
 * Checks where analytics events and the game's other output are written. Two tests log through the
 * SDK inside this process and read the lines back from temporary folders; the last starts the real
 * game as a child process and looks at what it left on disk. The SDK's events file and the data
 * folder in Prefs are shared by the whole process, so the tests that change them put them back at
 * their end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/analytics/AnalyticsSdk.h"
#include "platform/store/Prefs.h"

namespace fs = std::filesystem;

namespace {
// The process id keeps test runs going on at the same time apart, and removing first clears what
// an earlier process with the same id may have left.
fs::path FreshFolder(const std::string& name) {
    fs::path p = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// Removes the folders and files it names when the test ends, however it ends.
struct RemovedAtEnd {
    std::vector<fs::path> paths;
    // The error_code overload reports failure without throwing, which a destructor must not do. A
    // path that is already gone is no error.
    ~RemovedAtEnd() {
        std::error_code ec;
        for (auto& p : paths) fs::remove_all(p, ec);
    }
};

// Directories are listed as well as files, so even an empty folder counts as something written.
std::vector<std::string> FilesUnder(const fs::path& root) {
    std::vector<std::string> files;
    for (auto& e : fs::recursive_directory_iterator(root)) files.push_back(fs::relative(e.path(), root).string());
    return files;
}

TEST(AnalyticsEvents, GoToTheDataFolderInForceWhenTheyAreLogged) {
    fs::path before = Prefs::DataFolder();
    fs::path a = FreshFolder("events-a"), b = FreshFolder("events-b");
    RemovedAtEnd removed{{a, b}};
    // An empty path clears any file set earlier; otherwise it would win over the folders tried
    // below.
    analytics::Sdk::SetEventsFile({});
    Prefs::SetDataFolder(a);
    analytics::Sdk::LogEvent("first", {analytics::Parameter::String("p", "1")});
    Prefs::SetDataFolder(b);  // as --data does after start-up
    analytics::Sdk::LogEvent("second", {analytics::Parameter::Number("n", 2)});
    EXPECT_EQ(analytics::Sdk::EventsFile(), b / "analytics-events.jsonl");
    std::ifstream inA(a / "analytics-events.jsonl"), inB(b / "analytics-events.jsonl");
    std::string lineA, lineB;
    // Only the first line of each file is read, so finding "second" there also shows that the
    // first event did not follow into the new folder.
    ASSERT_TRUE(std::getline(inA, lineA));
    ASSERT_TRUE(std::getline(inB, lineB));
    EXPECT_NE(lineA.find("\"first\""), std::string::npos);
    EXPECT_NE(lineB.find("\"second\""), std::string::npos);
    // A file set for the run wins over the folder.
    analytics::Sdk::SetEventsFile(a / "own.jsonl");
    EXPECT_EQ(analytics::Sdk::EventsFile(), a / "own.jsonl");
    analytics::Sdk::SetEventsFile({});
    Prefs::SetDataFolder(before);
    analytics::Sdk::ClearEvents();
}

TEST(AnalyticsEvents, BytesCutMidCharacterAreWrittenAsReplacementCharacters) {
    fs::path folder = FreshFolder("events-utf8");
    RemovedAtEnd removed{{folder}};
    analytics::Sdk::SetEventsFile(folder / "events.jsonl");
    // C3 opens a two-byte UTF-8 character and is invalid alone. It is tried in the event's name, a
    // parameter's name and a value, next to a complete C3 A9 that must survive.
    analytics::Sdk::LogEvent("cut\xC3", {analytics::Parameter::String("name\xC3", "Caf\xC3"),
                                         analytics::Parameter::String("ok", "caf\xC3\xA9")});
    std::ifstream in(folder / "events.jsonl");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    // The parser throws on invalid UTF-8, so getting past this line already shows that the bytes
    // were repaired. EF BF BD below is the replacement character U+FFFD.
    auto j = nlohmann::json::parse(line);
    EXPECT_EQ(j["event"], "cut\xEF\xBF\xBD");
    EXPECT_EQ(j["parameters"]["name\xEF\xBF\xBD"], "Caf\xEF\xBF\xBD");
    EXPECT_EQ(j["parameters"]["ok"], "caf\xC3\xA9");
    analytics::Sdk::SetEventsFile({});
    analytics::Sdk::ClearEvents();
}

// Runs the game with HOME and XDG_DATA_HOME pointing at an empty folder and
// --data at another: everything it writes lands in the data folder.
TEST(HeadlessGame, WritesOnlyIntoItsDataFolder) {
    const char* exe = std::getenv("SANDBOX_EXE");
    const char* source = std::getenv("SANDBOX_SOURCE");
    if (!exe || !*exe || !source) GTEST_SKIP() << "SANDBOX_EXE is not set (run through ctest)";
    fs::path home = FreshFolder("headless-home"), data = FreshFolder("headless-data");
    // Placed beside the two folders, not inside them, so it is not mistaken for something the game
    // wrote.
    fs::path scenario = data.parent_path() / ("headless-scenario-" + std::to_string(::getpid()) + ".json");
    RemovedAtEnd removed{{home, data, scenario}};
    {
        // A selection logs an analytics event; the level bakes its navigation mesh.
        std::ofstream(scenario) << R"([{"cmd":"advance","seconds":0.5},{"cmd":"select","name":"Wooden Crate"},
            {"cmd":"spawn"},{"cmd":"advance","seconds":0.2}])";
    }
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child changes only its own environment. It leaves through _exit so that the test
    // program's exit handlers do not run twice.
    if (pid == 0) {
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / ".local" / "share").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        if (::chdir(source) != 0) ::_exit(120);
        std::string assets = std::string(source) + "/assets";
        ::execl(exe, exe, "--headless", "--frames", "30", "--data", data.c_str(), "--assets", assets.c_str(),
                "--scenario", scenario.c_str(), static_cast<char*>(nullptr));
        ::_exit(121);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The exit code is meaningful only after a normal exit, so this comes first. The child's own
    // 120 (no source folder) and 121 (game not started) then fail the check below.
    ASSERT_TRUE(WIFEXITED(status)) << "the game did not exit normally";
    EXPECT_LE(WEXITSTATUS(status), 1) << "the game could not run the scenario";
    EXPECT_TRUE(FilesUnder(home).empty()) << "written under HOME: " << testing::PrintToString(FilesUnder(home));
    EXPECT_TRUE(fs::exists(data / "analytics-events.jsonl"));  // the selection was logged there
}
}  // namespace

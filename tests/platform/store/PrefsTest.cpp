/*
 * Drives the process-wide preference store against real files: a change is written at once, and
 * opening the file again shows what a later run would read. Bad content is moved aside with a
 * warning, while paths that are not regular files stay as they are and the store goes on in
 * memory. Some tests fork children that write, get killed or exit, to see the file from outside
 * the writing process. The last tests turn records into compact JSON and back through their
 * VisitFields lists.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/store/JsonRecord.h"
#include "platform/store/Prefs.h"

namespace fs = std::filesystem;

namespace {
// Gives each test a folder of its own, with the store's file inside it, and captures the log,
// since warnings and errors are part of what is checked.
class PrefsStore : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test programs that run at the same time out of
        // each other's folders.
        dir = fs::temp_directory_path() / ("prefs-test-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A killed run may have left a folder with the same name, and its files would confuse the
        // directory scans.
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "prefs.json";
    }
    void TearDown() override {
        // The store is shared by the whole process, so it lets go of the file before the folder is
        // removed.
        Prefs::Close();
        fs::remove_all(dir);
    }
    fs::path dir, file;
    LogCapture log;
};

TEST_F(PrefsStore, EveryChangeIsWrittenAtOnceAndReadBack) {
    Prefs::Open(file);
    // A JSON text kept as a plain string value: its quotes have to survive being escaped inside
    // the store's own JSON.
    Prefs::SetString("SpawnerData", "{\"purchasedList\":[]}");
    Prefs::SetFloat("aimingSpeed", 1.0f);
    Prefs::SetInt("runs", 3);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(dir / "prefs.json.tmp"));
    Prefs::Open(file);  // as a new run would
    EXPECT_EQ(Prefs::GetString("SpawnerData"), "{\"purchasedList\":[]}");
    EXPECT_FLOAT_EQ(Prefs::GetFloat("aimingSpeed"), 1.0f);
    EXPECT_EQ(Prefs::GetInt("runs"), 3);
    // Another kind reads as the default.
    EXPECT_EQ(Prefs::GetInt("aimingSpeed", -1), -1);
    EXPECT_EQ(Prefs::GetString("runs", "none"), "none");
    // Removing a key is written at once too, as the fresh Open shows.
    Prefs::DeleteKey("runs");
    Prefs::Open(file);
    EXPECT_FALSE(Prefs::HasKey("runs"));
}

TEST_F(PrefsStore, ContentTheJsonReaderRejectsIsMovedAsideAndTheStoreStartsEmpty) {
    // Anything the JSON library objects to (syntax, numbers beyond double
    // range, broken UTF-8, nesting too deep to write back) is bad content.
    std::string deep = "{\"SpawnerData\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    // The cases reach the reader at different stages: unfinished or foreign syntax, a valid array
    // where an object is needed, 1e400 beyond the double limit of about 1.8e308, lone bytes that
    // are not UTF-8, an empty file, and 100000 nested arrays.
    const std::string cases[] = {
        "{\"SpawnerData\": \"abc\"",
        "[1,2,3]",
        "\x01\x02garbage",
        "{\"SpawnerData\":1e400}",
        "1e400",
        "{\"SpawnerData\":-1e400,\"b\":1}",
        "{\"SpawnerData\":\"\xC3\"}",
        "{\"SpawnerData\":\"\xFF\xFE\"}",
        "",
        deep,
    };
    for (const std::string& junk : cases) {
        // Cut to 40 characters, because the nested case would print over 200000 in a failure
        // message.
        std::string label = junk.substr(0, 40);
        { std::ofstream(file, std::ios::binary) << junk; }
        log.Clear();
        Prefs::Open(file);
        EXPECT_FALSE(Prefs::HasKey("SpawnerData")) << label;
        EXPECT_TRUE(log.Contains(file.string(), LogLevel::Warning)) << label;
        EXPECT_TRUE(log.Contains("moved to", LogLevel::Warning)) << label;
        EXPECT_FALSE(fs::exists(file)) << label;
        // The moved file is recognised by part of its name, so the test does not depend on the
        // rest of that name.
        bool asideFound = false;
        for (auto& e : fs::directory_iterator(dir)) asideFound |= e.path().filename().string().find("corrupt") != std::string::npos;
        EXPECT_TRUE(asideFound) << label;
        Prefs::SetString("k", "v");  // the next write makes a good file again
        Prefs::Open(file);
        EXPECT_EQ(Prefs::GetString("k"), "v") << label;
        fs::remove(file);
        // Clears the files moved aside as well; one left from this case would satisfy the search
        // in the next.
        for (auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    }
}

TEST_F(PrefsStore, EveryKindOfTopLevelValueSurvivesALoadAndAWrite) {
    const char* text =
        R"({"s":"x","f":1.5,"i":3,"t":true,"n":null,"o":{"z":1,"b":[1,{"c":null}],"a":"\u00e9"},"arr":[1,"two",[3]],"e":{}})";
    { std::ofstream(file) << text; }
    Prefs::Open(file);
    // Any change makes the store write itself out. Without it the file would still hold the
    // original text and the comparison would prove nothing.
    Prefs::SetInt("added", 1);
    Prefs::Open(file);
    // Both sides are compared as parsed values, so key order, spacing and the escaped or plain
    // form of a character make no difference.
    auto expected = nlohmann::json::parse(text);
    expected["added"] = 1;
    // Checks the store in memory; the file on disk is compared separately below.
    EXPECT_EQ(nlohmann::json::parse(Prefs::Dump()), expected);
    std::ifstream in(file);
    EXPECT_EQ(nlohmann::json::parse(in), expected);
    EXPECT_EQ(Prefs::GetString("o", "none"), "none");  // not a string: the default
    EXPECT_EQ(Prefs::GetInt("arr", -1), -1);
}

TEST_F(PrefsStore, BrokenUtf8InAValueIsWrittenAsAReplacementCharacter) {
    Prefs::Open(file);
    Prefs::SetString("SpawnerData", "caf\xC3");  // cut in the middle of a character
    EXPECT_TRUE(Prefs::LastWriteOk());
    EXPECT_NO_THROW(Prefs::Dump());
    log.Clear();
    Prefs::Open(file);
    // The bad byte was replaced before writing, so the file is valid JSON and is not moved aside
    // on the next load.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_EQ(Prefs::GetString("SpawnerData"), "caf\xEF\xBF\xBD");
}

TEST_F(PrefsStore, AFileOverTheSizeLimitIsMovedAsideAndAStoreOverItIsNotWritten) {
    {
        std::ofstream out(file);
        // The value alone is 5 << 20, or 5242880 bytes. The small key after it shows that the file
        // is refused as a whole and not read in part.
        out << "{\"big\":\"" << std::string(5 << 20, 'a') << "\",\"small\":1}";
    }
    Prefs::Open(file);
    EXPECT_FALSE(Prefs::HasKey("small"));
    EXPECT_TRUE(log.Contains("larger than", LogLevel::Warning));
    EXPECT_FALSE(fs::exists(file));

    // Puts a good file in place, which the oversized write below must leave alone.
    Prefs::SetInt("small", 2);
    ASSERT_TRUE(Prefs::LastWriteOk());
    Prefs::SetString("big", std::string(5 << 20, 'b'));
    EXPECT_FALSE(Prefs::LastWriteOk());
    // A refused write loses nothing for the running process; the value is just missing after the
    // next Open.
    EXPECT_EQ(Prefs::GetString("big").size(), size_t(5 << 20));  // kept in memory
    Prefs::Open(file);  // the last good file is still there
    EXPECT_EQ(Prefs::GetInt("small"), 2);
    EXPECT_FALSE(Prefs::HasKey("big"));
}

// A path that is not a regular file is never read, moved or replaced.
TEST_F(PrefsStore, SomethingOtherThanARegularFileIsLeftAlone) {
    fs::path folder = dir / "folder";
    fs::create_directories(folder);
    { std::ofstream(folder / "inside.txt") << "keep me"; }
    // Opening a pipe for reading blocks until someone writes to it, so a store that opened it
    // before checking its type would hang here.
    fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::path toDevice = dir / "to-device";
    // The link itself is harmless to replace, but what counts is the device it leads to.
    fs::create_symlink("/dev/null", toDevice);
    for (const fs::path& p : {folder, fifo, toDevice}) {
        log.Clear();
        Prefs::Open(p);
        EXPECT_TRUE(log.Contains(p.string(), LogLevel::Error)) << p;
        EXPECT_FALSE(log.Contains("moved to")) << p;
        Prefs::SetString("k", "v");  // in memory only
        EXPECT_EQ(Prefs::GetString("k"), "v");
        // The exact set of names shows that nothing was moved aside, replaced under a new name or
        // left behind as a temporary file.
        std::set<std::string> names;
        for (auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
        EXPECT_EQ(names, (std::set<std::string>{"folder", "fifo", "to-device"})) << p;
    }
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::exists(folder / "inside.txt"));
    EXPECT_TRUE(fs::is_fifo(fifo));
    // Renaming a new file over the path would have turned the link into a regular file.
    EXPECT_TRUE(fs::is_symlink(toDevice));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(PrefsStore, AFileThatCannotBeMovedAsideIsNotReportedAsMoved) {
    // A kernel file is regular but not JSON, and cannot be renamed.
    const fs::path kernel = "/proc/self/status";
    Prefs::Open(kernel);
    EXPECT_FALSE(log.Contains("moved to"));
    // The failed move is an error, not the warning that goes with a file that was moved.
    EXPECT_TRUE(log.Contains(kernel.string(), LogLevel::Error));
    EXPECT_TRUE(fs::exists(kernel));
}

TEST_F(PrefsStore, AKillDuringWritesLeavesAWholeFile) {
    // A child process writes as fast as it can and is killed mid-way; the
    // file must always parse as either an older or a newer complete store.
    Prefs::Open(file);
    Prefs::SetString("payload", std::string(20000, 'a'));
    // The delay before the kill grows from 20 ms in round 0 to 48 ms in round 4, so the kill falls
    // at different points of the writing.
    for (int round = 0; round < 5; ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Keeps the child's log out of the test output.
            Log::SetEcho(false);
            // Never ends by itself. Lengths run from 20000 to 26000 characters, so a complete
            // value is never shorter than the 20000 checked below.
            for (int i = 0;; ++i) Prefs::SetString("payload", std::string(20000 + (i % 7) * 1000, 'a' + i % 26));
        }
        ::usleep(20000 + round * 7000);
        ::kill(pid, SIGKILL);
        // The child is collected before the file is opened, so it can no longer be writing while
        // the parent reads.
        int status = 0;
        ::waitpid(pid, &status, 0);
        Prefs::Open(file);
        EXPECT_TRUE(Prefs::HasKey("payload")) << "round " << round;
        EXPECT_GE(Prefs::GetString("payload").size(), 20000u);
        // A torn file would have been moved aside with a warning. The log is not cleared between
        // rounds, so this covers the earlier ones too.
        EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    }
}

// Two games on one file: each writer has its own temporary file, so a
// reader never sees a torn file and no write fails because of the other.
TEST_F(PrefsStore, TwoWritersOnOneFileNeverTearItOrFail) {
    // A good file exists before the writers start, so even the first poll must find a payload.
    Prefs::Open(file);
    Prefs::SetString("payload", std::string(1000, 'a'));
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = ::fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            Log::SetEcho(false);
            // Each writer opens the file itself after the fork, as a separate game would.
            Prefs::Open(file);
            // The count goes back as the exit status, which holds eight bits. It is capped at 250
            // because 256 failures would arrive as 0 and look like success.
            int failed = 0;
            auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
            for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
                // Values run from 50000 to 210000 characters, so successive writes differ a lot in
                // length. Adding w gives the two writers different letters at the same step.
                Prefs::SetString("payload", std::string(50000 + (i % 5) * 40000, char('a' + (i + w) % 26)));
                failed += Prefs::LastWriteOk() ? 0 : 1;
            }
            ::_exit(failed > 250 ? 250 : failed);
        }
    }
    int polls = 0, torn = 0;
    // Slightly shorter than the writers' 1500 ms, so the polling falls into the time when both are
    // busy.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1400);
    while (std::chrono::steady_clock::now() < until) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        ++polls;
        // With exceptions turned off a broken text gives a discarded value, which is counted as
        // torn instead of ending the loop.
        auto j = nlohmann::json::parse(ss.str(), nullptr, false);
        if (j.is_discarded() || !j.contains("payload") || !j["payload"].is_string()) ++torn;
    }
    for (pid_t pid : writers) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "failed writes in writer " << pid;
    }
    EXPECT_EQ(torn, 0) << "in " << polls << " polls";
    // Guards against passing without having looked: a few polls would hardly meet a write in
    // progress.
    EXPECT_GT(polls, 10);
}

TEST_F(PrefsStore, TemporaryFilesOfDeadWritersAreClearedAndNothingElse) {
    // A child that exits at once and is then collected gives an id whose process is gone, which
    // the names of leftover files need.
    pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // One file name and whether Open should remove it. A recent file keeps its fresh time; the
    // others are set back an hour.
    struct Entry {
        std::string name;
        bool stale;  // left by a writer that is gone
        bool recent = false;
    };
    // The first entry differs from each other one in a single respect or more: age, a live writer,
    // a missing or malformed number, or another store's name. Just the first may go.
    const Entry entries[] = {
        {"prefs.json.tmp-" + std::to_string(dead) + "-3", true},
        {"prefs.json.tmp-" + std::to_string(dead) + "-4", false, true},  // just written: may still be renamed
        {"prefs.json.tmp-" + std::to_string(::getppid()) + "-1", false},  // a live writer
        {"prefs.json.tmp-notes", false},
        {"prefs.json.tmp-" + std::to_string(dead) + "-x", false},
        {"prefs.json.tmp", false},
        {"other.json.tmp-" + std::to_string(dead) + "-1", false},
    };
    for (const Entry& e : entries) {
        std::ofstream(dir / e.name) << "{";
        if (!e.recent) fs::last_write_time(dir / e.name, old);
    }
    fs::create_directory(dir / ("prefs.json.tmp-" + std::to_string(dead) + "-9"));  // not a file: kept
    // Set back like the stale file, so that being a folder is the one thing that saves it.
    fs::last_write_time(dir / ("prefs.json.tmp-" + std::to_string(dead) + "-9"), old);
    Prefs::Open(file);
    for (const Entry& e : entries) EXPECT_EQ(fs::exists(dir / e.name), !e.stale) << e.name;
    EXPECT_TRUE(fs::exists(dir / ("prefs.json.tmp-" + std::to_string(dead) + "-9")));
    Prefs::SetInt("k", 1);
    for (auto& e : fs::directory_iterator(dir))  // a write leaves no temporary of its own
        EXPECT_EQ(e.path().filename().string().find("tmp-" + std::to_string(::getpid())), std::string::npos);
}

TEST_F(PrefsStore, NumbersOutsideTheAskedTypeGiveTheDefault) {
    { std::ofstream(file) << R"({"big":1e300,"tiny":-1e39,"ok":2.5,"huge":10000000000,"neg":-10000000000,"max":2147483647,"u":18446744073709551615})"; }
    Prefs::Open(file);
    struct Case {
        const char* key;
        float asFloat;
        int asInt;
    };
    // A float ends near 3.4e38, so 1e300 and -1e39 give the default. An int ends at 2147483647, so
    // 10000000000 does too, while the limit itself is read. Kinds are kept apart as well: 2.5 is
    // no int, and a whole number is no float.
    const Case cases[] = {
        {"big", -1, -1}, {"tiny", -1, -1}, {"ok", 2.5f, -1}, {"huge", -1, -1},
        {"neg", -1, -1}, {"max", -1, 2147483647}, {"u", -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Prefs::GetFloat(c.key, -1), c.asFloat) << c.key;
        EXPECT_EQ(Prefs::GetInt(c.key, -1), c.asInt) << c.key;
    }
}

TEST_F(PrefsStore, ADeviceNamedDirectlyIsNeitherReadNorReplaced) {
    ASSERT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_FALSE(Prefs::Open("/dev/null"));
    // An empty path tells callers that the store has no file and that changes stay in memory.
    EXPECT_TRUE(Prefs::File().empty());
    EXPECT_TRUE(log.Contains("in memory only", LogLevel::Error));
    Prefs::SetInt("k", 1);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // Looks for a temporary file beside the device, which would mean that a write had been tried.
    EXPECT_FALSE(fs::exists("/dev/null.tmp-" + std::to_string(::getpid()) + "-1"));
    // A regular file opened afterwards is written again.
    EXPECT_TRUE(Prefs::Open(file));
    Prefs::SetInt("k", 2);
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(PrefsStore, ALinkToARegularFileIsFollowed) {
    fs::path real = dir / "real.json";
    { std::ofstream(real) << R"({"k":1})"; }
    fs::path link = dir / "link.json";
    fs::create_symlink(real, link);
    ASSERT_TRUE(Prefs::Open(link));
    EXPECT_EQ(Prefs::GetInt("k"), 1);
    Prefs::SetInt("k", 2);
    // The write has to replace the file behind the link. Replacing the link would leave the real
    // file with the old value, which the next Open would show.
    EXPECT_TRUE(fs::is_symlink(link));
    Prefs::Open(real);
    EXPECT_EQ(Prefs::GetInt("k"), 2);
}

// A static object destroyed at exit may still write a preference, even one
// made before the store was first used. The test runs itself again in a
// fresh process, where nothing has touched the store yet.
TEST(PrefsAtExit, AWriteFromAStaticDestructorStillWorks) {
    // The variable picks the role: when it is set, this process is the child that writes,
    // otherwise it is the parent that starts the child and checks the file.
    if (const char* childFile = std::getenv("SANDBOX_PREFS_AT_EXIT")) {
        struct SavesAtExit {
            ~SavesAtExit() { Prefs::SetInt("savedAtExit", 1); }
        };
        // Built before the store is touched. Statics are destroyed in reverse order, so a store
        // built later as an ordinary static would already be gone when this destructor writes.
        static SavesAtExit saver;
        Prefs::Open(childFile);
        Prefs::SetInt("before", 1);
        // Returning lets the test program end normally, which is what runs the static destructors.
        return;
    }
    fs::path file = fs::temp_directory_path() / ("prefs-at-exit-" + std::to_string(::getpid()) + ".json");
    fs::remove(file);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The forked copy is replaced by a fresh start of the same program, so no store state is
    // inherited. Status 121 is seen only if that start fails.
    if (pid == 0) {
        ::setenv("SANDBOX_PREFS_AT_EXIT", file.c_str(), 1);
        ::execl("/proc/self/exe", "prefs-at-exit", "--gtest_filter=PrefsAtExit.*", static_cast<char*>(nullptr));
        ::_exit(121);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    std::ifstream in(file);
    auto j = nlohmann::json::parse(in, nullptr, false);
    // This key is written by the destructor alone, so finding it proves that the late write
    // reached the disk.
    EXPECT_EQ(j.value("savedAtExit", 0), 1) << j.dump();
    fs::remove(file);
}

TEST(DataFolder, HoldsTheDefaultPreferenceFileAndTheAnalyticsLogUntilReset) {
    fs::path before = Prefs::DataFolder();
    // Test programs point the data folder away from the user's own.
    EXPECT_EQ(before.string().find(fs::temp_directory_path().string()), 0u) << before;
    fs::path elsewhere = fs::temp_directory_path() / ("data-folder-test-" + std::to_string(::getpid()));
    Prefs::SetDataFolder(elsewhere);
    EXPECT_EQ(Prefs::DataFolder(), elsewhere);
    EXPECT_EQ(Prefs::DefaultFile(), elsewhere / "prefs.json");
    // An empty path drops the override.
    Prefs::SetDataFolder({});
    EXPECT_NE(Prefs::DataFolder(), elsewhere);  // back to the user's default
    // Puts the test folder back; later tests in this process would otherwise work in the user's
    // own folder.
    Prefs::SetDataFolder(before);
}

// One purchased item. The names given to the visitor become the JSON keys, and the order of the
// calls is the order in the text.
struct SaveObjectJSON {
    std::string name;
    int count = 0;
    void VisitFields(FieldVisitor& v) {
        v("name", name);
        v("count", count);
    }
};
struct SaveJSON {
    std::vector<SaveObjectJSON> purchasedList;
    void VisitFields(FieldVisitor& v) { v("purchasedList", purchasedList); }
};
struct Settings {
    bool soundsEnabled = true;
    void VisitFields(FieldVisitor& v) { v("soundsEnabled", soundsEnabled); }
};
// Mixes a plain number with a vector and a colour, which are written as nested objects with one
// key for each part.
struct Mixed {
    float speed = 0.5f;
    Vector3 at{1, 2, 3};
    Color tint = Color::red();
    void VisitFields(FieldVisitor& v) {
        v("speed", speed);
        v("at", at);
        v("tint", tint);
    }
};

TEST(JsonRecords, WriteMembersCompactlyInFieldOrder) {
    SaveJSON s;
    EXPECT_EQ(ToJson(s), "{\"purchasedList\":[]}");
    // The second name contains quotes, which must come out escaped.
    s.purchasedList = {{"Mine", 3}, {"Rocket \"big\"", 1}};
    EXPECT_EQ(ToJson(s), "{\"purchasedList\":[{\"name\":\"Mine\",\"count\":3},{\"name\":\"Rocket \\\"big\\\"\",\"count\":1}]}");
    Settings off{false};
    EXPECT_EQ(ToJson(off), "{\"soundsEnabled\":false}");
    Mixed m;
    // Whole floats keep a ".0", unlike the int count above.
    EXPECT_EQ(ToJson(m), "{\"speed\":0.5,\"at\":{\"x\":1.0,\"y\":2.0,\"z\":3.0},\"tint\":{\"r\":1.0,\"g\":0.0,\"b\":0.0,\"a\":1.0}}");
}

TEST(JsonRecords, ReadAnyOrderIgnoreUnknownAndDefaultMissing) {
    SaveJSON s;
    // Covers unknown keys at both levels, members in reverse order, an item without a count and
    // one with nothing in it; what is missing keeps the default of a new item.
    ASSERT_TRUE(FromJson("{\"extra\":1,\"purchasedList\":[{\"count\":2,\"name\":\"A\",\"x\":0},{\"name\":\"B\"},{}]}", s));
    ASSERT_EQ(s.purchasedList.size(), 3u);
    EXPECT_EQ(s.purchasedList[0].name, "A");
    EXPECT_EQ(s.purchasedList[0].count, 2);
    EXPECT_EQ(s.purchasedList[1].count, 0);
    EXPECT_EQ(s.purchasedList[2].name, "");
    SaveJSON empty;
    ASSERT_TRUE(FromJson("{}", empty));
    EXPECT_TRUE(empty.purchasedList.empty());
    // Round trip.
    SaveJSON again;
    ASSERT_TRUE(FromJson(ToJson(s), again));
    EXPECT_EQ(ToJson(again), ToJson(s));
}

TEST(JsonRecords, BrokenTextFailsAndLeavesTheRecordAlone) {
    SaveJSON s;
    s.purchasedList = {{"Keep", 1}};
    // The fifth text is valid JSON and fails only inside a list item, when reading is already
    // under way. Even then the record must keep its old list, so a partly read result may not
    // reach it.
    for (const char* bad : {"", "{", "not json", "{\"purchasedList\":5}", "{\"purchasedList\":[{\"count\":\"x\"}]}", "[]"}) {
        std::string error;
        EXPECT_FALSE(FromJson(bad, s, &error)) << bad;
        EXPECT_FALSE(error.empty());
        ASSERT_EQ(s.purchasedList.size(), 1u);
        EXPECT_EQ(s.purchasedList[0].name, "Keep");
    }
}
}  // namespace

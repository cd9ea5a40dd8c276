#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>
#include <sys/wait.h>

#include "platform/log/Log.h"
#include "platform/store/JsonRecord.h"
#include "platform/store/Prefs.h"

namespace fs = std::filesystem;

namespace {
class PrefsStore : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("prefs-test-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "prefs.json";
    }
    void TearDown() override {
        Prefs::Close();
        fs::remove_all(dir);
    }
    fs::path dir, file;
    LogCapture log;
};

TEST_F(PrefsStore, EveryChangeIsWrittenAtOnceAndReadBack) {
    Prefs::Open(file);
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
    Prefs::DeleteKey("runs");
    Prefs::Open(file);
    EXPECT_FALSE(Prefs::HasKey("runs"));
}

TEST_F(PrefsStore, CorruptFileIsMovedAsideAndTheStoreStartsEmpty) {
    for (const char* junk : {"{\"SpawnerData\": \"abc\"", "[1,2,3]", "\x01\x02garbage"}) {
        { std::ofstream(file) << junk; }
        log.Clear();
        Prefs::Open(file);
        EXPECT_FALSE(Prefs::HasKey("SpawnerData")) << junk;
        EXPECT_TRUE(log.Contains(file.string(), LogLevel::Warning)) << junk;
        EXPECT_FALSE(fs::exists(file));
        bool asideFound = false;
        for (auto& e : fs::directory_iterator(dir)) asideFound |= e.path().filename().string().find("corrupt") != std::string::npos;
        EXPECT_TRUE(asideFound);
        Prefs::SetString("k", "v");  // the next write makes a good file again
        Prefs::Open(file);
        EXPECT_EQ(Prefs::GetString("k"), "v");
        fs::remove(file);
        for (auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    }
}

TEST_F(PrefsStore, AKillDuringWritesLeavesAWholeFile) {
    // A child process writes as fast as it can and is killed mid-way; the
    // file must always parse as either an older or a newer complete store.
    Prefs::Open(file);
    Prefs::SetString("payload", std::string(20000, 'a'));
    for (int round = 0; round < 5; ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Log::SetEcho(false);
            for (int i = 0;; ++i) Prefs::SetString("payload", std::string(20000 + (i % 7) * 1000, 'a' + i % 26));
        }
        ::usleep(20000 + round * 7000);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        Prefs::Open(file);
        EXPECT_TRUE(Prefs::HasKey("payload")) << "round " << round;
        EXPECT_GE(Prefs::GetString("payload").size(), 20000u);
        EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    }
}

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
    s.purchasedList = {{"Mine", 3}, {"Rocket \"big\"", 1}};
    EXPECT_EQ(ToJson(s), "{\"purchasedList\":[{\"name\":\"Mine\",\"count\":3},{\"name\":\"Rocket \\\"big\\\"\",\"count\":1}]}");
    Settings off{false};
    EXPECT_EQ(ToJson(off), "{\"soundsEnabled\":false}");
    Mixed m;
    EXPECT_EQ(ToJson(m), "{\"speed\":0.5,\"at\":{\"x\":1.0,\"y\":2.0,\"z\":3.0},\"tint\":{\"r\":1.0,\"g\":0.0,\"b\":0.0,\"a\":1.0}}");
}

TEST(JsonRecords, ReadAnyOrderIgnoreUnknownAndDefaultMissing) {
    SaveJSON s;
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
    for (const char* bad : {"", "{", "not json", "{\"purchasedList\":5}", "{\"purchasedList\":[{\"count\":\"x\"}]}", "[]"}) {
        std::string error;
        EXPECT_FALSE(FromJson(bad, s, &error)) << bad;
        EXPECT_FALSE(error.empty());
        ASSERT_EQ(s.purchasedList.size(), 1u);
        EXPECT_EQ(s.purchasedList[0].name, "Keep");
    }
}
}  // namespace

// Content that is too deep, nests itself, holds numbers nothing can hold or
// bytes that are not text is refused with a message naming the real file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "Probe.h"
#include "platform/log/Log.h"
#include "platform/log/Utf8.h"
#include "platform/scene/Assets.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneObject.h"

namespace fs = std::filesystem;

namespace {
// A headless engine over a content folder of the test's own, not named "assets".
class ContentLimits : public ::testing::Test {
protected:
    // The folder name joins the process id and the test name, so tests running at the same time do
    // not share files. The engine comes last because it is given a folder that has to exist.
    void SetUp() override {
        Log::ClearHistory();
        RegisterProbeTypes();
        root = fs::temp_directory_path() / ("content-limits-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that ended before TearDown may have left a folder of the same name, and its files
        // would mix with this test's.
        fs::remove_all(root);
        fs::create_directories(root);
        EngineOptions o;
        o.assetsRoot = root.string();
        engine = std::make_unique<Engine>(o);
    }
    void TearDown() override {
        engine.reset();
        fs::remove_all(root);
    }
    // Ids may hold slashes, so the parent folders are made first. Binary mode keeps the bytes as
    // given, which the broken UTF-8 cases need, and the temporary stream closes at the end of the
    // statement, so the file is complete before a load reads it.
    void Write(const std::string& id, const std::string& text) {
        fs::path p = root / (id + ".json");
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // An object with `levels` objects in a chain of children, the root included.
    static std::string Chain(int levels, const std::string& innermost = "") {
        // Opens levels - 1 objects, puts the innermost one inside and closes them again: Chain(3)
        // is two objects named n around one leaf. A given innermost object takes the leaf's place
        // and counts as one level. Loops rather than recursion let it build 20000 levels.
        std::string s;
        for (int i = 0; i < levels - 1; ++i) s += R"({"name": "n", "children": [)";
        s += innermost.empty() ? R"({"name": "leaf"})" : innermost;
        for (int i = 0; i < levels - 1; ++i) s += "]}";
        return s;
    }
    std::string LoadError(const std::string& id) {
        std::string error;
        EXPECT_EQ(engine->Assets().LoadAny(id, &error), nullptr) << id;
        return error;
    }
    // One for the object itself plus its deepest child, so a lone object has depth 1, just as
    // Chain counts. It recurses, so it is meant for trees the loader has accepted.
    static int Depth(const SceneObject& o) {
        int d = 0;
        for (int i = 0; i < o.ChildCount(); ++i) d = std::max(d, Depth(*o.Child(i)));
        return d + 1;
    }

    fs::path root;
    std::unique_ptr<Engine> engine;
    LogCapture log;
};

TEST_F(ContentLimits, HierarchiesDeeperThanTheLimitAreRefusedNamingTheFile) {
    Write("templates/at_limit", Chain(kMaxObjectDepth));
    Template* t = engine->Assets().Load<Template>("templates/at_limit");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Depth(t->Root()), kMaxObjectDepth);

    std::string file = (root / "templates/past_limit.json").generic_string();
    Write("templates/past_limit", Chain(kMaxObjectDepth + 1));
    std::string error = LoadError("templates/past_limit");
    // rfind from position 0 compares just the start: the message must open with the file and a
    // path into the children, and further steps may follow.
    EXPECT_EQ(error.rfind(file + ": /children/0", 0), 0u) << error;
    EXPECT_NE(error.find("objects nested deeper than 64 levels"), std::string::npos) << error;

    // Deep enough to overflow the stack of a recursive builder.
    Write("templates/very_deep", Chain(20000));
    error = LoadError("templates/very_deep");
    EXPECT_NE(error.find((root / "templates/very_deep.json").generic_string() + ": nested deeper than"),
              std::string::npos)
        << error;

    Write("scenes/deep", R"({"objects": [)" + Chain(kMaxObjectDepth + 1) + "]}");
    std::vector<std::unique_ptr<SceneObject>> roots;
    nlohmann::json settings;
    // The same chain of 65 levels is refused inside a scene, and the caller is left with no
    // half-built roots.
    EXPECT_FALSE(LoadSceneFile(engine->Assets(), "scenes/deep", roots, settings, error));
    EXPECT_NE(error.find((root / "scenes/deep.json").generic_string() + ": /objects/0/children/0"), std::string::npos)
        << error;
    EXPECT_TRUE(roots.empty());
}

TEST_F(ContentLimits, CopiesOfNestedTemplatesCountTowardsTheDepth) {
    // 60 levels of their own, copied in at level 6 and at level 5.
    Write("templates/tall", Chain(60));
    // The copy's root takes the place of the innermost object, so 5 levels stand above it and 5 +
    // 60 = 65 is one over the limit. In the fitting case below, 4 + 60 = 64 is exactly at it.
    Write("templates/too_deep_with_copy", Chain(6, R"({"name": "copy", "template": "templates/tall"})"));
    std::string error = LoadError("templates/too_deep_with_copy");
    EXPECT_NE(error.find("/template: objects nested deeper than 64 levels with the copy of \"templates/tall\""),
              std::string::npos)
        << error;
    Write("templates/fits_with_copy", Chain(5, R"({"name": "copy", "template": "templates/tall"})"));
    Template* t = engine->Assets().Load<Template>("templates/fits_with_copy");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Depth(t->Root()), kMaxObjectDepth);
}

TEST_F(ContentLimits, TemplatesThatNestThemselvesAreReportedWithTheChain) {
    // a holds b, and b holds a two children down, so the loop closes while b is being read. That
    // is why the log names b.json though the load asked for a; the returned error still carries
    // the chain.
    Write("templates/a", R"({"name": "A", "children": [{"template": "templates/b"}]})");
    Write("templates/b", R"({"name": "B", "children": [{"children": [{"template": "templates/a"}]}]})");
    Write("templates/self", R"({"name": "S", "children": [{"template": "templates/self"}]})");
    Write("templates/uses_a", R"({"name": "U", "children": [{"template": "templates/a"}, {"template": "templates/a"}]})");

    std::string error = LoadError("templates/a");
    EXPECT_TRUE(log.Contains((root / "templates/b.json").generic_string() +
                                 ": /children/0/children/0/template: templates nest each other: "
                                 "templates/a -> templates/b -> templates/a",
                             LogLevel::Error))
        << error;
    EXPECT_NE(error.find("templates/a -> templates/b -> templates/a"), std::string::npos) << error;
    error = LoadError("templates/self");
    EXPECT_NE(error.find("templates nest each other: templates/self -> templates/self"), std::string::npos) << error;
    // A template used twice side by side is no cycle.
    Write("templates/leaf", R"({"name": "L"})");
    Write("templates/twice", R"({"name": "T", "children": [{"template": "templates/leaf"}, {"template": "templates/leaf"}]})");
    EXPECT_NE(engine->Assets().Load<Template>("templates/twice"), nullptr);
}

TEST_F(ContentLimits, MessagesNameTheFolderTheStoreReads) {
    Write("templates/broken", R"({"components": [{"type": "NoSuchThing"}]})");
    std::string error = LoadError("templates/broken");
    EXPECT_EQ(error.rfind((root / "templates/broken.json").generic_string() + ": /components/0/type", 0), 0u) << error;
    error = LoadError("templates/absent");
    EXPECT_EQ(error, (root / "templates/absent.json").generic_string() + ": file not found");
    // This id climbs above the content root, so the refusal is about leaving the root and not
    // about a missing file.
    error = LoadError("../outside");
    EXPECT_NE(error.find("would leave " + root.generic_string() + "/"), std::string::npos) << error;
    EXPECT_EQ(engine->Assets().Shown("x/y.json"), root.generic_string() + "/x/y.json");
    Write("scenes/build", R"({"scenes": ["scenes/one"]})");
    // The list holds one scene, so index 3 is past its end and the message points at the list
    // file.
    EXPECT_FALSE(engine->LoadSceneNow(3));
    EXPECT_TRUE(log.Contains("No scene with build index 3 in " + root.generic_string() + "/scenes/build.json",
                             LogLevel::Error));
    EXPECT_FALSE(engine->LoadSceneNow("scenes/absent"));
    EXPECT_TRUE(log.Contains(root.generic_string() + "/scenes/absent.json: file not found", LogLevel::Error));
}

TEST_F(ContentLimits, NumbersBeyondDoubleRangeAreRefusedWhereTheyStand) {
    // These used to end the run: the library's out-of-range error went uncaught.
    Write("templates/huge", R"({"name": "H", "position": [1e400, 0, 0], "scale": [2, 2, 2],
        "components": [{"type": "Probe", "speed": 1e400, "value": 3}]})");
    Template* t = engine->Assets().Load<Template>("templates/huge");
    // Refused numbers do not fail the template: speed and position keep their defaults, while
    // value and scale beside them are still read.
    ASSERT_NE(t, nullptr);
    auto* p = t->Root().GetComponent<Probe>();
    EXPECT_EQ(p->speed, 1.5f);
    EXPECT_EQ(p->value, 3);
    EXPECT_EQ(t->Root().GetTransform().LocalPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(t->Root().GetTransform().LocalScale(), Vector3(2, 2, 2));
    std::string file = (root / "templates/huge.json").generic_string();
    EXPECT_TRUE(log.Contains(file + ": /components/0/speed: 1e400 is beyond the range of numbers", LogLevel::Warning));
    EXPECT_TRUE(log.Contains(file + ": /position: 1e400 is beyond the range of a float", LogLevel::Warning));
    // Narrowed to float, 1e39 is no better.
    Write("templates/float_huge", R"({"components": [{"type": "Probe", "speed": 1e39}], "rotation": [0, 1e39, 0]})");
    // 1e39 fits a double but exceeds the largest float, about 3.4e38, so it passes the parser and
    // has to be caught when the field is set.
    t = engine->Assets().Load<Template>("templates/float_huge");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Root().GetComponent<Probe>()->speed, 1.5f);
    EXPECT_EQ(t->Root().GetTransform().LocalRotation(), Quaternion::identity());
    // Where a string belongs, it is still a number of the wrong kind.
    Write("templates/huge_name", R"({"name": 1e400})");
    // Unlike a refused number in a number field, this fails the load.
    EXPECT_NE(LoadError("templates/huge_name").find("/name: expected a string"), std::string::npos);
}

TEST_F(ContentLimits, MessagesThatQuoteBrokenInputAreValidText) {
    // The library quotes what it last read, which here ends inside a character.
    Write("templates/cut", "{\"name\": \"caf\xC3\xA9\xC3");
    std::string error = LoadError("templates/cut");
    EXPECT_NE(error.find("not valid JSON"), std::string::npos) << error;
    EXPECT_TRUE(IsValidUtf8(error)) << error;
    // 0xC3 announces a second byte, but the closing quote follows, so the string is broken though
    // the JSON around it is complete.
    Write("templates/lone", "{\"name\": \"\xC3\"}");
    error = LoadError("templates/lone");
    EXPECT_TRUE(IsValidUtf8(error)) << error;
    // An empty message would also pass as valid UTF-8, so it is ruled out separately.
    EXPECT_FALSE(error.empty());
}
}  // namespace

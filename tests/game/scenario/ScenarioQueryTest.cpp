// What query and the other replies say about objects: each component under
// its own type name, the spawner's preview marked, NaN and infinity visible
// as null, and every reply valid UTF-8 whatever bytes it quotes.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "game/StartLevel.h"
#include "health/BreakableHealth.h"
#include "health/CollideExplode.h"
#include "health/RedBarrel.h"
#include "health/SyringeBomb.h"
#include "platform/anim/AnimTypes.h"
#include "ScenarioRig.h"

namespace {
// Adds two helpers to the rig. Inert puts a silent object into the world and QueryOne reads it
// back through the runner, so a test can compare the fields it set in C++ with what a reply says.
class ScenarioQuery : public ScenarioRig {
protected:
    // An inactive object (its hooks stay quiet) found by name in queries.
    SceneObject* Inert(const char* name) {
        // Deactivated before the caller adds components, so a field set by a test is still as it
        // was when the query reads it.
        SceneObject* o = engine->CreateObject(name);
        o->SetActive(false);
        return o;
    }
    // The name is pasted into the JSON text unescaped, so it must not hold quotes, backslashes or
    // broken UTF-8. Unless exactly one object matches, the test fails and an empty object comes
    // back, so that the caller's further lookups find null instead of reading past the end of a
    // list.
    nlohmann::json QueryOne(const std::string& name) {
        auto lines = Run(R"([{"cmd":"query","name":")" + name + R"("}])");
        EXPECT_EQ(lines.size(), 1u);
        // EXPECT_EQ does not stop the function, so emptiness is tested again before lines[0] is
        // touched.
        if (lines.empty() || lines[0]["objects"].size() != 1) {
            ADD_FAILURE() << "expected one object named " << name;
            return nlohmann::json::object();
        }
        return lines[0]["objects"][0];
    }
};

TEST_F(ScenarioQuery, EachComponentReportsUnderItsOwnName) {
    SceneObject* o = Inert("Twin");
    auto* barrel = o->AddComponent<RedBarrel>();
    auto* impact = o->AddComponent<CollideExplode>();
    auto* syringe = o->AddComponent<SyringeBomb>();
    // All three components have a field called explode. Giving the middle one the opposite value
    // shows whether a reply mixes them up.
    barrel->explode = false;
    impact->explode = true;
    syringe->explode = false;
    syringe->syringeUses = 4;
    // The reason is the four-letter text "null", which must come back as a string; a JSON null
    // would not compare equal to it.
    barrel->SendKillReason("null");
    auto components = QueryOne("Twin")["components"];
    // The barrel's own fields come with the health fields it inherits.
    EXPECT_EQ(components["RedBarrel"]["explode"], false);
    EXPECT_EQ(components["RedBarrel"]["killReason"], "null");
    EXPECT_EQ(components["RedBarrel"]["dead"], false);
    EXPECT_EQ(components["CollideExplode"]["explode"], true);
    EXPECT_EQ(components["SyringeBomb"]["explode"], false);
    EXPECT_EQ(components["SyringeBomb"]["syringeUses"], 4);
    // Fields sit one level down, under the type name; none may leak to the level where the type
    // names are.
    EXPECT_FALSE(components.contains("explode")) << components;

    // Two components of one type both show.
    SceneObject* p = Inert("Pair");
    // Opposite values tell the two apart: the first added keeps the plain type name and the second
    // gets "#2".
    p->AddComponent<CollideExplode>()->explode = true;
    p->AddComponent<CollideExplode>()->explode = false;
    components = QueryOne("Pair")["components"];
    EXPECT_EQ(components["CollideExplode"]["explode"], true) << components;
    EXPECT_EQ(components["CollideExplode#2"]["explode"], false) << components;
}

TEST_F(ScenarioQuery, NonFiniteNumbersAreNullAndFlagged) {
    // JSON has no way to write NaN or infinity, so the reply holds null in that place. The
    // nonFinite flag beside components tells the reader that a number was there.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SceneObject* sick = Inert("Sick");
    sick->AddComponent<BreakableHealth>()->health = nan;
    auto d = QueryOne("Sick");
    EXPECT_TRUE(d["components"]["BreakableHealth"]["health"].is_null()) << d;
    EXPECT_EQ(d["nonFinite"], true) << d;

    SceneObject* far = Inert("Far");
    far->AddComponent<BreakableHealth>()->health = -std::numeric_limits<float>::infinity();
    d = QueryOne("Far");
    EXPECT_TRUE(d["components"]["BreakableHealth"]["health"].is_null()) << d;
    EXPECT_EQ(d["nonFinite"], true);

    Inert("Fine")->AddComponent<BreakableHealth>()->health = 10;
    // For ordinary numbers the flag is left out altogether; it is not written as false.
    EXPECT_FALSE(QueryOne("Fine").contains("nonFinite"));
}

TEST_F(ScenarioQuery, TheSpawnersPreviewIsMarked) {
    ASSERT_TRUE(engine->LoadSceneNow(1));
    // The aim gives the spawner a point to spawn at, and the time after the spawn lets the new
    // crate appear. The query then matches two objects, because the preview carries the same name
    // as the crate it previews.
    auto lines = Run(R"([
        {"cmd":"advance","seconds":0.3},
        {"cmd":"select","name":"Wooden Crate"},
        {"cmd":"aim","from":[0,3,-10],"at":[0,0,0]},
        {"cmd":"spawn"},
        {"cmd":"advance","seconds":0.2},
        {"cmd":"query","name":"Wooden Crate"}
    ])");
    ASSERT_EQ(lines.size(), 6u);
    int previews = 0, live = 0;
    for (auto& o : lines[5]["objects"]) {
        // The key must be there on live objects too, as false, so a reader need not treat a
        // missing key as an answer.
        ASSERT_TRUE(o.contains("preview")) << o;
        if (o["preview"] == true) {
            ++previews;
            // The mark is checked against the spawner's own pointer, so marking the wrong one of
            // the two crates would fail.
            EXPECT_EQ(o["id"], ObjectSpawner::Instance->previewObject->InstanceId());
        } else {
            ++live;
            EXPECT_TRUE(o.contains("group"));
        }
    }
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(live, 1);
}

TEST_F(ScenarioQuery, RepliesStayValidUtf8WhateverTheyQuote) {
    ASSERT_TRUE(engine->LoadSceneNow(1));
    // Bytes cut in the middle of a character, in the preference file and an
    // object's name.
    std::ofstream(prefsFile, std::ios::binary) << "{\"SpawnerData\":\"Caf\xC3\"}";
    // The stream in the statement above is a temporary, destroyed at its semicolon. The file is
    // therefore flushed and closed before it is opened here.
    Prefs::Open(prefsFile);
    // 0xC3 opens a two-byte UTF-8 character, and here the string ends before the second byte. The
    // scenario text itself must be valid, so this object is found by its tag and not by its name.
    engine->CreateObject("Caf\xC3")->SetActive(false);
    auto lines = Run(R"([
        {"cmd":"advance","seconds":0.2},
        {"cmd":"prefs"},
        {"cmd":"events"},
        {"cmd":"log"},
        {"cmd":"query","tag":"Untagged"}
    ])");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_TRUE(lines[1].contains("values"));
    EXPECT_NE(lines[3].dump().find("prefs"), std::string::npos) << lines[3];  // the refused file is in the log
    EXPECT_TRUE(lines[2].contains("events"));
    bool named = false;
    // The lone byte is replaced by U+FFFD, which is EF BF BD in UTF-8. Other untagged objects may
    // be in the list, so one match among them is enough.
    for (auto& o : lines[4]["objects"]) named = named || o["name"] == "Caf\xEF\xBF\xBD";
    EXPECT_TRUE(named) << lines[4];
}

TEST_F(ScenarioQuery, AnErrorQuotingACutCharacterIsValidUtf8) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("scenario-utf8-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "templates");
    // Removes the directory from its destructor, so it goes away even when an ASSERT leaves the
    // test early.
    struct Cleanup {
        std::filesystem::path dir;
        ~Cleanup() { std::filesystem::remove_all(dir); }
    } cleanup{root};
    // This file holds a whole two-byte character but stops inside the string, so its JSON is
    // broken. The next one closes its string and object but has half a character in them.
    std::ofstream(root / "templates" / "cut.json", std::ios::binary) << "{\"name\":\"Caf\xC3\xA9";
    std::ofstream(root / "templates" / "half.json", std::ios::binary) << "{\"name\":\"Caf\xC3\"}";
    // The runner was built on a reference to the engine, so it goes first. Resetting the engine
    // before making the new one matters too: a plain assignment would construct the second while
    // the first still lived.
    runner.reset();
    engine.reset();
    EngineOptions o;
    o.assetsRoot = root.string();
    engine = std::make_unique<Engine>(o);
    runner = std::make_unique<ScenarioRunner>(*engine);
    RegisterScenarioCommands(*runner);
    // Code 1 says that a command failed, yet there are two replies: the first error does not keep
    // the second command from running.
    auto lines = Run(R"([
        {"cmd":"place","template":"templates/cut","at":[0,1,0]},
        {"cmd":"place","template":"templates/half","at":[0,1,0]}
    ])", 1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].contains("error"));
    EXPECT_TRUE(lines[1].contains("error"));
}

TEST_F(ScenarioQuery, TheFirstCommandRunsInTheSceneTheStartSceneLoads) {
    ASSERT_TRUE(engine->LoadSceneNow(0));  // the menu, which goes on to the level
    // No advance comes before the catalogue, so the runner itself has to wait until the menu has
    // handed over to the level.
    auto lines = Run(R"([
        {"cmd":"catalogue"},
        {"cmd":"place","template":"templates/props/wooden_crate","at":[2,1,2],"group":1},
        {"cmd":"advance","seconds":0.2},
        {"cmd":"query","group":1}
    ])");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_FALSE(lines[0].contains("error")) << lines[0];
    EXPECT_GE(lines[0]["props"].size(), 1u);
    EXPECT_EQ(engine->ActiveScene().BuildIndex(), 1);
    // Group 1 holds just the placed crate; its id must be the one that the place command reported.
    ASSERT_EQ(lines[3]["objects"].size(), 1u) << lines[3];
    EXPECT_EQ(lines[3]["objects"][0]["id"], lines[1]["object"]["id"]);
}

TEST_F(ScenarioQuery, AFirstChoiceIsNotUndoneByTheLevelsStartUp) {
    // The level's spawner picks the first prop once its icons are made; a
    // scenario's first command comes after that.
    ASSERT_TRUE(engine->LoadSceneNow("scenes/sandbox", 1));
    // The half second between select and spawn gives the start-up time to overwrite the choice, if
    // it were still going on.
    auto lines = Run(R"([
        {"cmd":"select","name":"Brawler"},
        {"cmd":"advance","seconds":0.5},
        {"cmd":"spawn"},
        {"cmd":"advance","seconds":0.1},
        {"cmd":"query","name":"Brawler"}
    ])");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0]["selected"], "Brawler") << lines[0];
    int live = 0;
    // Each live Brawler adds 1 and the preview, which has the same name, adds 0.
    for (auto& o : lines[4]["objects"]) live += !o["preview"].get<bool>() && o["name"] == "Brawler";
    EXPECT_EQ(live, 1) << lines[4];
}

TEST_F(ScenarioQuery, AChosenSceneIsKept) {
    RegisterAnimTypes();
    ASSERT_TRUE(engine->LoadSceneNow("scenes/characters"));
    std::string name = engine->ActiveScene().Name();
    auto lines = Run(R"([{"cmd":"query"}])");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(engine->ActiveScene().Name(), name);
    // The first command ran at time zero, so no game time was spent waiting in a scene that asks
    // for no other.
    EXPECT_NEAR(lines[0]["t"].get<double>(), 0.0, 1e-9);
}

TEST_F(ScenarioQuery, PlacedCopiesAreClearOfTheScenery) {
    Build();  // the ground's top is at y = 0
    SceneObject* block = engine->CreateObject("Block");
    block->GetTransform().SetPosition({40, 10, 40});
    block->GetTransform().SetLocalScale({20, 20, 20});
    block->AddComponent<BoxCollider>();
    Frames(1);
    // The second point is the block's own centre. That refusal makes the code 1, while the first
    // command still gets its normal reply.
    auto lines = Run(R"([
        {"cmd":"place","template":"templates/props/wooden_crate","at":[0,0,0]},
        {"cmd":"place","template":"templates/props/wooden_crate","at":[40,10,40]}
    ])", 1);
    ASSERT_EQ(lines.size(), 2u);
    // Half in the ground: lifted out of it, not left to be thrown up by contacts.
    ASSERT_TRUE(lines[0].contains("object")) << lines[0];
    EXPECT_GT(lines[0]["object"]["position"][1].get<float>(), 0.1f) << lines[0];
    // Deep inside the block: refused, and nothing stays behind.
    EXPECT_TRUE(lines[1].contains("error")) << lines[1];
    // Both commands use one template, so a copy left behind by the refused one would raise this
    // count to 2.
    EXPECT_EQ(CountNamed(lines[0]["object"]["name"]), 1);  // the spawner's preview is on another layer
}

TEST_F(ScenarioQuery, AStartSceneThatNeverHandsOverStopsTheRun) {
    engine->CreateObject("Menu")->AddComponent<StartLevel>()->buildIndex = 99;  // no such scene
    auto lines = Run(R"([{"cmd":"place","template":"templates/props/wooden_crate","at":[0,1,0]}])", 1);
    // There is not even an error reply, since the command was never started; the reason goes to
    // the error stream.
    EXPECT_TRUE(lines.empty());
    EXPECT_NE(errors.find("did not load the scene it asks for"), std::string::npos) << errors;
    // The runner waits for exactly its limit of frames and then gives up, so a start scene that
    // never moves on cannot hang a run.
    EXPECT_EQ(engine->FrameCount(), ScenarioRunner::kMaxSettleFrames);
    EXPECT_TRUE(log.Contains("No scene with build index 99"));
}
}  // namespace

/*
 * Feeds JSON command lists to the scenario runner and checks the exit code, the replies and the
 * state of the game afterwards. A list that is refused as a whole gives code 2 and no replies, a
 * list in which some command fails gives 1, and one without errors gives 0. Replies come back in
 * the order of the commands, so lines[n] answers command n, and inserting a command shifts every
 * index after it. The tests that play the game load the level first, and any module they add goes
 * in before that load.
 */
#include <sstream>

#include "platform/audio/AudioSystem.h"
#include "platform/ui/UiSystem.h"
#include "ScenarioRig.h"

namespace {
class Scenario : public ScenarioRig {};

TEST_F(Scenario, MalformedFilesAndUnknownCommandsRunNothing) {
    // The second case starts with a valid advance before the unknown command. It shows that the
    // whole list is checked before its first command runs.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"cmd":"advance"})", "expected a JSON array"},
        {R"([{"cmd":"advance","seconds":1},{"cmd":"fly"}])", "unknown command \"fly\""},
        {R"([{"seconds":1}])", "expected an object with a \"cmd\" string"},
    };
    for (auto& c : cases) {
        auto lines = Run(c.text, 2);
        EXPECT_TRUE(lines.empty()) << c.text;
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
    // No frame has run in any of the cases, not even for the valid advance.
    EXPECT_EQ(engine->FrameCount(), 0);
    std::stringstream out, err;
    // A file that cannot be read gives the same code as a malformed list.
    EXPECT_EQ(runner->RunFile("/nonexistent/scenario.json", out, err), 2);
}

// The level's camera follows the character from the first frame; a camera
// put somewhere by a scenario stays there rather than swinging back behind
// the character.
TEST_F(Scenario, AnAimedCameraStaysWhereItIsPut) {
    ASSERT_TRUE(engine->LoadSceneNow(1));
    // The camera and the player are queried with no advance between them, so both positions belong
    // to the same moment. The full second after the aim gives a following camera time to drift
    // away.
    auto lines = Run(R"([
        {"cmd":"advance","seconds":0.02},
        {"cmd":"query","name":"Main Camera"},
        {"cmd":"player"},
        {"cmd":"aim","from":[5,12,-20],"at":[0,0,0]},
        {"cmd":"advance","seconds":1.0},
        {"cmd":"query","name":"Main Camera"}
    ])", 0);
    ASSERT_EQ(lines.size(), 6u);
    // The tolerance holds for each axis by itself, not for the distance.
    auto near = [](const nlohmann::json& p, Vector3 v, float tolerance) {
        return std::abs(p[0].get<float>() - v.x) < tolerance && std::abs(p[1].get<float>() - v.y) < tolerance &&
               std::abs(p[2].get<float>() - v.z) < tolerance;
    };
    ASSERT_EQ(lines[1]["objects"].size(), 1u) << lines[1].dump();
    auto& player = lines[2]["position"];
    // With the character at (0, 0, 0) the camera is expected at (0.4, 1.7, -2), to the right,
    // above and behind.
    Vector3 behind{player[0].get<float>() + 0.4f, player[1].get<float>() + 1.7f, player[2].get<float>() - 2.0f};
    EXPECT_TRUE(near(lines[1]["objects"][0]["position"], behind, 0.05f))
        << "the first frame looks over the character's shoulder: " << lines[1].dump();
    ASSERT_EQ(lines[5]["objects"].size(), 1u) << lines[5].dump();
    EXPECT_TRUE(near(lines[5]["objects"][0]["position"], {5, 12, -20}, 1e-3f)) << lines[5].dump();
}

TEST_F(Scenario, ASpawnedFightStartsInTheLevel) {
    ASSERT_TRUE(engine->LoadSceneNow(1));
    // Code 1 is due to the last command alone, which damages an object that does not exist. The
    // ads command stands between selecting the mine and the next advance, so its settings are in
    // place before any time passes for the ad.
    auto lines = Run(R"([
        {"cmd":"advance","seconds":0.5},
        {"cmd":"catalogue"},
        {"cmd":"select","name":"Explosive Barrel"},
        {"cmd":"aim","from":[0,3,-10],"at":[0,0,0]},
        {"cmd":"spawn"},
        {"cmd":"advance","seconds":1.0},
        {"cmd":"query","name":"Explosive Barrel"},
        {"cmd":"damage","name":"Explosive Barrel","amount":5},
        {"cmd":"advance","seconds":0.3},
        {"cmd":"query","name":"Explosive Barrel"},
        {"cmd":"select","name":"Mine"},
        {"cmd":"ads","fill":true,"watch":"complete"},
        {"cmd":"advance","seconds":6},
        {"cmd":"prefs"},
        {"cmd":"events"},
        {"cmd":"log"},
        {"cmd":"damage","name":"Nobody","amount":1}
    ])", 1);
    ASSERT_EQ(lines.size(), 17u);
    for (auto& l : lines) EXPECT_TRUE(l.contains("cmd") && l.contains("t"));
    // Game time counts from the level's load: the runner first waits out the
    // loading screen (the icons, eight a frame: three frames more) before the
    // half second runs.
    EXPECT_NEAR(lines[0]["t"].get<double>(), 0.55, 0.02);
    auto& props = lines[1]["props"];
    ASSERT_GE(props.size(), 8u);
    EXPECT_EQ(props[0]["name"], "Wooden Crate");
    EXPECT_EQ(props[0]["template"], "templates/props/wooden_crate");
    EXPECT_EQ(lines[2]["selected"], "Explosive Barrel");
    ASSERT_EQ(lines[4]["spawned"].size(), 1u);
    auto& barrels = lines[6]["objects"];
    // The live barrel (and the preview copy, which shares the name).
    bool liveFound = false;
    for (auto& b : barrels)
        if (b.contains("group")) {
            liveFound = true;
            // Having a group is what tells the spawned barrel from the preview; the first group is
            // number 0.
            EXPECT_EQ(b["group"], 0);
            EXPECT_EQ(b["components"]["RedBarrel"]["explode"], false);
            EXPECT_EQ(b["components"]["RedBarrel"]["killReason"], "none");
            EXPECT_LT(b["position"][1].get<float>(), 1.0f);  // it fell to the ground
        }
    EXPECT_TRUE(liveFound);
    bool exploded = false;
    // The assignment overwrites what an earlier barrel left, which is enough because just one was
    // spawned. The reason went from "none" to the text "null" through the damage command.
    for (auto& b : lines[9]["objects"])
        if (b.contains("group"))
            exploded = b["components"]["RedBarrel"]["explode"] == true && b["components"]["RedBarrel"]["killReason"] == "null";
    EXPECT_TRUE(exploded);
    // The mine is locked: the ad was asked for and paid three uses.
    EXPECT_EQ(lines[10]["adRequested"], true);
    // The preference is itself JSON kept as a string, so the comparison is of exact text,
    // including the order of its keys.
    EXPECT_EQ(lines[13]["values"]["SpawnerData"], "{\"purchasedList\":[{\"name\":\"Mine\",\"count\":3}]}");
    EXPECT_TRUE(lines[14].contains("events"));
    EXPECT_TRUE(lines[15].contains("lines"));
    EXPECT_TRUE(lines[16].contains("error"));
}

TEST_F(Scenario, TapsReachTheHudControls) {
    // The rig has no UI module of its own, and the taps need one to reach the buttons. It is added
    // before the level with its HUD is loaded.
    engine->AddModule(std::make_unique<UiSystem>());
    ASSERT_TRUE(engine->LoadSceneNow(1));
    auto lines = Run(R"([
        {"cmd":"advance","seconds":0.5},
        {"cmd":"aim","from":[0,3,-8],"at":[0,0,0]},
        {"cmd":"tap","path":"ScreenHUD/SpawnButton"},
        {"cmd":"tap","path":"ScreenHUD/NextItem"},
        {"cmd":"tap","path":"ScreenHUD/Nowhere"}
    ])", 1);
    ASSERT_EQ(lines.size(), 5u);
    // One spawn from one tap: the click is the button's, not the free camera's too.
    EXPECT_EQ(GroupManager::Instance->GetGroup(0).size(), 1u);
    // Nothing selected a prop here: the level starts on the first, the Wooden Crate, and one tap
    // on NextItem moves to the second.
    EXPECT_EQ(ObjectSpawner::Instance->selectedObject->Name, "Metal Crate");
    EXPECT_TRUE(lines[4].contains("error"));
}

TEST_F(Scenario, KeysAndButtonsReachTheGame) {
    ASSERT_TRUE(engine->LoadSceneNow(1));
    Camera* cam = Camera::Main();
    // Position is kept as a value, so it still holds the starting point after the camera has
    // moved.
    Vector3 start = cam->GetTransform().Position();
    auto lines = Run(R"([
        {"cmd":"button","name":"Vertical","hold":0.5},
        {"cmd":"key","name":"escape"},
        {"cmd":"button","name":"NoSuchThing"}
    ])", 1);
    ASSERT_EQ(lines.size(), 3u);
    // The free camera flew forward while "Vertical" was held.
    EXPECT_GT(Vector3::Distance(cam->GetTransform().Position(), start), 1.0f);
    // A name the input does not know is answered with an error, which also makes the run's code 1.
    EXPECT_TRUE(lines[2].contains("error"));
}
}  // namespace

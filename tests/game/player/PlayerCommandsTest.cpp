// The scenario commands move, look and player: their rows refuse bad
// members before anything runs, and they steer and report the character.
#include <sstream>
#include <string>
#include <vector>

#include "PlayerWorld.h"
#include "support/WithScenarioRunner.h"

namespace {
// The tests send rows of JSON commands through the scenario runner into a PlayerWorld and read the
// replies by position, so the row at index i is answered by reply i. The fixture spawns no
// character itself; a test that needs one calls SpawnPlayer first. A player row placed after a
// move or look row reads back what that row did.
class PlayerCommands : public WithScenarioRunner<PlayerWorld> {};

// The faults are a missing member, a wrong type, a value out of range and a member the command
// does not take. Each row holds one fault, so the member named in the message can only be that
// one.
TEST_F(PlayerCommands, BadMembersAreRefusedBeforeAnythingRuns) {
    // Each names the member at fault in its message.
    const std::vector<RefusedCommand> cases = {
        {R"({"cmd":"move","h":1.5,"v":0,"seconds":1})", "\"h\""},
        {R"({"cmd":"move","h":0,"v":-2,"seconds":1})", "\"v\""},
        {R"({"cmd":"move","h":0,"v":1})", "\"seconds\""},
        {R"({"cmd":"move","h":0,"v":1,"seconds":-1})", "\"seconds\""},
        {R"({"cmd":"move","h":0,"v":1,"seconds":1,"sprint":"yes"})", "\"sprint\""},
        {R"({"cmd":"move","h":"left","v":1,"seconds":1})", "\"h\""},
        {R"({"cmd":"look","dx":"a lot"})", "\"dx\""},
        {R"({"cmd":"look","dy":1e9})", "\"dy\""},
        {R"({"cmd":"player","id":3})", "\"id\""},
    };
    ExpectRefused(cases);
}

TEST_F(PlayerCommands, PlayerWithoutACharacterIsAnError) {
    // SpawnPlayer is left out on purpose: the row itself is well formed, so it is not refused, and
    // the missing character shows up in its reply instead.
    auto replies = Commands(R"([{"cmd":"player"}])", 1);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].contains("error"));
}

TEST_F(PlayerCommands, MoveWalksLookTurnsAndPlayerReports) {
    SpawnPlayer();
    auto replies = Commands(R"([{"cmd":"move","h":0,"v":1,"seconds":1.5},{"cmd":"player"},
                           {"cmd":"look","dx":150,"dy":-20},{"cmd":"player"},
                           {"cmd":"move","h":0,"v":1,"seconds":1,"sprint":true},{"cmd":"player"}])");
    ASSERT_EQ(replies.size(), 6u);
    const auto& walked = replies[1];
    EXPECT_GT(walked["position"][2].get<float>(), 3.0f) << "ran forward along +z";
    EXPECT_EQ(walked["behaviour"], "MoveBehaviour");
    EXPECT_EQ(walked["overrides"], nlohmann::json::array());
    EXPECT_EQ(walked["grounded"], true);
    EXPECT_EQ(walked["aiming"], false);
    EXPECT_EQ(walked["keyboard"], true) << "move latches keyboard mode";
    ASSERT_TRUE(walked["camera"].is_object());
    EXPECT_NEAR(walked["camera"]["fieldOfView"].get<float>(), 60.0f, 0.5f);

    const auto& turned = replies[3];
    EXPECT_NEAR(turned["camera"]["angleH"].get<float>(), 90.0f, 1e-3f) << "150 pixels at 6 degrees per 10";
    // A negative dy looks down: -20 / 10 * 6 = -12 degrees.
    EXPECT_NEAR(turned["camera"]["angleV"].get<float>(), -12.0f, 1e-3f);

    const auto& sprinted = replies[5];
    // Measured from the x of the first walk, so only the sprint's own travel counts.
    EXPECT_GT(sprinted["position"][0].get<float>(), walked["position"][0].get<float>() + 3.0f)
        << "the camera's yaw now points along +x";
    EXPECT_GT(sprinted["camera"]["fieldOfView"].get<float>(), 70.0f) << "widening towards the sprint view";
}
}  // namespace

// The wheel scenario command: bad members are refused before anything runs;
// a turn in the level answers with what it did by the context it met, and
// does it.
#include <string>
#include <vector>

#include "support/PlayedLevel.h"
#include "support/WithScenarioRunner.h"

namespace {
class WheelCommand : public WithScenarioRunner<PlayedLevel> {
protected:
    void SetUp() override {
        WithScenarioRunner<PlayedLevel>::SetUp();
        Play();
    }
};

TEST_F(WheelCommand, BadMembersAreRefusedBeforeAnythingRuns) {
    // Each names the member at fault in its message.
    const std::vector<RefusedCommand> cases = {
        {R"({"cmd":"wheel"})", "\"notches\""},
        {R"({"cmd":"wheel","notches":1.5})", "\"notches\""},
        {R"({"cmd":"wheel","notches":21})", "\"notches\""},
        {R"({"cmd":"wheel","notches":-1,"x":-3})", "\"x\""},
        {R"({"cmd":"wheel","notches":-1,"y":"top"})", "\"y\""},
        {R"({"cmd":"wheel","notches":-1,"far":2})", "\"far\""},
    };
    ExpectRefused(cases);
}

TEST_F(WheelCommand, ATurnAnswersWithTheUseItMetAndDoesIt) {
    const ObjectData* first = spawner->selectedObject;
    auto r = Commands(R"([{"cmd":"wheel","notches":-1,"x":640,"y":250},
                          {"cmd":"tool","type":1},{"cmd":"wheel","notches":-1},
                          {"cmd":"menu","open":true,"category":"props"},{"cmd":"wheel","notches":-1},
                          {"cmd":"menu","open":false},{"cmd":"pause","on":true},{"cmd":"wheel","notches":1}])");
    ASSERT_EQ(r.size(), 8u);
    EXPECT_EQ(r[0]["use"], "spawnItem");
    EXPECT_NE(spawner->selectedObject, first) << "the stepper moved";
    EXPECT_EQ(r[2]["use"], "walkSpeed");
    EXPECT_EQ(r[4]["use"], "nothing") << "the spawn menu is open";
    EXPECT_EQ(r[7]["use"], "nothing") << "paused";
}
}  // namespace

// The weapon scenario commands: bad members are refused before anything
// runs; fire, reload, slot and pickup drive the player's weapons and answer
// with the inventory, as does the player command.
#include <sstream>
#include <string>
#include <vector>

#include "WeaponWorld.h"
#include "support/WithScenarioRunner.h"

namespace {
class WeaponCommands : public WithScenarioRunner<WeaponWorld> {};

TEST_F(WeaponCommands, BadMembersAreRefusedBeforeAnythingRuns) {
    // Each row pairs a command with the quoted name of the member at fault: missing, out of range,
    // of the wrong type, or, like reload's id, not one the command takes.
    const std::vector<RefusedCommand> cases = {
        {R"({"cmd":"fire"})", "\"seconds\""},
        {R"({"cmd":"fire","seconds":-1})", "\"seconds\""},
        {R"({"cmd":"fire","seconds":1,"release":"no"})", "\"release\""},
        {R"({"cmd":"slot"})", "\"id\""},
        {R"({"cmd":"slot","id":3})", "\"id\""},
        {R"({"cmd":"slot","id":1.5})", "\"id\""},
        {R"({"cmd":"reload","id":1})", "\"id\""},
        {R"({"cmd":"pickup","name":"Pistol"})", "\"name\""},
    };
    ExpectRefused(cases);
}

TEST_F(WeaponCommands, TheCommandsDriveTheInventoryAndAnswerWithIt) {
    // Close enough for the pickup command to reach once it has landed. The pistol is put away
    // first, so the pickup starts from empty hands.
    Weapon("burst_rifle", {0, 0.3f, 0.8f});
    Held("pistol");
    shoot->SelectNullWeapon();
    Run(0.3f);
    // The order carries the numbers: the burst takes the rifle from 30 to 27, and the reload moves
    // 3 of its 90 spare bullets into the magazine, leaving 87.
    auto r = Commands(R"([{"cmd":"pickup"},{"cmd":"fire","seconds":0.5},{"cmd":"reload"},
                          {"cmd":"slot","id":1},{"cmd":"slot","id":1},{"cmd":"player"}])");
    ASSERT_EQ(r.size(), 6u);
    const auto& picked = r[0]["weapons"];
    EXPECT_EQ(picked["active"], 2);
    // Slot 0 stands for empty hands and has no weapon to describe.
    EXPECT_EQ(picked["slots"][0], nullptr);
    EXPECT_EQ(picked["slots"][1]["name"], "Pistol");
    EXPECT_EQ(picked["slots"][2]["name"], "Burst Rifle");
    EXPECT_EQ(picked["slots"][2]["mode"], "BURST");
    EXPECT_EQ(picked["slots"][2]["type"], "LONG");
    EXPECT_EQ(r[1]["shots"], 3) << "one burst";
    EXPECT_EQ(r[1]["weapons"]["mag"], 27);
    EXPECT_EQ(r[2]["reloading"], true);
    EXPECT_EQ(r[2]["weapons"]["mag"], 30);
    EXPECT_EQ(r[2]["weapons"]["spare"], 87);
    EXPECT_EQ(r[3]["weapons"]["active"], 1) << "a tap on another slot switches";
    EXPECT_EQ(shoot->reloadTouch, false);
    EXPECT_EQ(r[4]["weapons"]["active"], 1) << "a tap on the active slot does not";
    // The second tap asked for a reload, but the pistol was full, so its 12 and 48 are unchanged.
    EXPECT_EQ(r[5]["weapons"]["mag"], 12);
    EXPECT_EQ(r[5]["weapons"]["spare"], 48);
}
}  // namespace

// The scenario command `inject`: its members are checked before anything
// runs; a name picks the syringe, no name needs a slot's open question; the
// uses it takes are the ones the slot's buttons take.
#include "../menu/MenuRig.h"
#include "../scenario/ScenarioRig.h"
#include "game/ScenarioCommands.h"
#include "platform/ui/UiSystem.h"

namespace {
// Feeds small JSON scenarios to a rig that has a UI, a spawner with two syringes and a wired spawn
// menu, then checks the replies, the error text and the saved uses. Run() gives back one reply per
// executed command, in order, so r[i] belongs to the i-th command. State lasts between two runs in
// the same test, which lets one scenario open a question and the next answer it.
class InjectCommand : public ScenarioRig {
protected:
    void SetUp() override {
        ScenarioRig::SetUp();
        engine->AddModule(std::make_unique<UiSystem>());
        Build();
        // The order counts: the tests find the jump syringe as syringeObjects[1].
        for (const char* id : {"grow", "jump"})
            spawner->syringeObjects.push_back(
                engine->Assets().Load<ObjectData>(std::string("catalogue/syringes/") + id));
        ASSERT_NE(WireSpawnMenu(*engine, *spawner), nullptr);
    }
};

TEST_F(InjectCommand, BadMembersAreRefusedBeforeAnythingRuns) {
    struct Case {
        const char* file;
        const char* says;
    };
    // An empty name, a name that is not a string, a gun that is not a boolean and an unknown
    // member. The expected text includes the double quotes, so the message has to quote the member
    // at fault.
    const Case cases[] = {
        {R"([{"cmd":"inject","name":""}])", "\"name\""},
        {R"([{"cmd":"inject","name":3}])", "\"name\""},
        {R"([{"cmd":"inject","gun":"yes"}])", "\"gun\""},
        {R"([{"cmd":"inject","dose":2}])", "\"dose\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto replies = Run(c.file, 2);
        EXPECT_TRUE(replies.empty());
        EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
    }
}

TEST_F(InjectCommand, ANameInjectsAndASecondOneWhileItRunsOnlyTakesItsUse) {
    // The first command takes one of the three uses, leaving 2. The last two commands fail, yet
    // they still get replies of their own, so the size is 4.
    spawner->currentSave.purchasedList->push_back({"Jump Syringe", 3});
    auto r = Run(R"([{"cmd":"inject","name":"Jump Syringe"},
                     {"cmd":"inject","name":"Grow Syringe"},
                     {"cmd":"inject","name":"Bandage"},
                     {"cmd":"inject"}])", 1);
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[0]["syringe"], "Jump Syringe");
    EXPECT_EQ(r[0]["injecting"], true);
    EXPECT_EQ(r[0]["adRequested"], false) << "its saved uses open the lock";
    EXPECT_EQ(spawner->currentSyringe, spawner->syringeObjects[1].Get()) << "the second choice is ignored";
    EXPECT_EQ(spawner->currentSave.GetPurchaseByName("Jump Syringe").count, 2);
    EXPECT_TRUE(r[2].contains("error")) << "no such syringe";
    EXPECT_TRUE(r[3].contains("error")) << "no slot asks its question";
}

TEST_F(InjectCommand, WithoutANameItPressesTheOpenQuestionsButton) {
    spawner->currentSave.purchasedList->push_back({"Jump Syringe", 3});
    auto r = Run(R"([{"cmd":"menu","open":true,"category":"syringes"},
                     {"cmd":"tap","path":"SpawnMenu/Menu/Frame/Panel/Body/PropList/Viewport/Content/Jump Syringe"}])");
    ASSERT_EQ(r.size(), 2u);
    // Answers the question that the tap in the previous run left open. All three uses go with the
    // gun, where an injection takes one.
    r = Run(R"([{"cmd":"inject","gun":true}])");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]["syringe"], "Jump Syringe");
    EXPECT_EQ(spawner->currentSave.GetPurchaseByName("Jump Syringe").name, "") << "a gun takes every use";
}
}  // namespace

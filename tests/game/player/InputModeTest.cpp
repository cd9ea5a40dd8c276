// The manager's input: the on-screen stick on a phone (sprint beyond 0.9 of
// its range, the camera's sprint field of view and back), and keyboard mode,
// latched for good by the first W, A, S or D.
#include <string>
#include <vector>

#include "PlayerWorld.h"
#include "platform/ui/Joystick.h"

namespace {
// Gives the manager a stick the tests hold, so they can set the input directly, run a frame and
// read the result. Keyboard keys go through the engine's injected input instead, as both sources
// compete for the same axes.
class PhoneInput : public PlayerWorld {
protected:
    void SetUp() override {
        PlayerWorld::SetUp();
        SpawnPlayer();
        stick = engine->CreateObject("Stick")->AddComponent<Joystick>();
        manager->MoveJoystick = stick;
    }
    // Down and up each get a frame, so every key is seen as a press of its own.
    void Press(const std::string& key) {
        In().Inject(InputEvent::Key(key, true));
        engine->Frame(1.0f / 60);
        In().Inject(InputEvent::Key(key, false));
        engine->Frame(1.0f / 60);
    }
    Joystick* stick = nullptr;
};

TEST_F(PhoneInput, SprintIsOnExactlyBeyondNineTenthsOfTheStickWhileMovingAndAllowed) {
    struct Case {
        std::string name;
        Vector2 stick;
        bool forbidByMove;
        bool sprinting;
    };
    // On the diagonal each axis is only 0.7, but the length is about 0.99, so it is the length
    // that is compared with 0.9. The cases after a sprint also show the field of view coming back.
    const std::vector<Case> cases = {
        {"at 0.9", {0, 0.9f}, false, false},
        {"just beyond 0.9", {0, 0.91f}, false, true},
        {"beyond 0.9 on a diagonal", {0.7f, 0.7f}, false, true},
        {"beyond 0.9 but locomotion forbids it", {0, 1}, true, false},
        {"let go", {0, 0}, false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        move->canSprint = !k.forbidByMove;
        stick->Push(k.stick);
        engine->Frame(1.0f / 60);
        EXPECT_FALSE(manager->isPC);
        EXPECT_NEAR(manager->GetH(), k.stick.x, 1e-6f);
        EXPECT_NEAR(manager->GetV(), k.stick.y, 1e-6f);
        EXPECT_EQ(manager->IsSprinting(), k.sprinting);
        EXPECT_FLOAT_EQ(cam->targetFOV, k.sprinting ? manager->sprintFOV : cam->defaultFOV)
            << "100 degrees while sprinting, the default once it ends";
    }
    EXPECT_FLOAT_EQ(manager->sprintFOV, 100.0f);
}

TEST_F(PhoneInput, AFirstWASDKeySwitchesToTheKeyboardForTheRestOfTheRun) {
    struct Case {
        std::string key;
        bool latches;
    };
    const std::vector<Case> cases = {{"up", false}, {"space", false}, {"w", true}, {"a", true}, {"s", true}, {"d", true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.key);
        // The latch does not release by itself, so each key needs it cleared by hand. The last
        // key, d, leaves it set for the checks after the loop.
        manager->isPC = false;
        Press(k.key);
        EXPECT_EQ(manager->isPC, k.latches);
    }
    // Once latched the stick is no longer read, whatever it says.
    stick->Push({0, 1});
    // The stick is at full range for these 0.5 s, so a forward value of 0 shows that it is
    // ignored.
    engine->Advance(0.5f);
    EXPECT_TRUE(manager->isPC);
    EXPECT_EQ(manager->GetV(), 0.0f);
    EXPECT_FALSE(manager->IsSprinting()) << "the shift key, not the stick, sprints now";
    In().Inject(InputEvent::Key("w", true));
    In().Inject(InputEvent::Key("left shift", true));
    engine->Advance(0.5f);
    EXPECT_GT(manager->GetV(), 0.9f);
    EXPECT_TRUE(manager->IsSprinting());
    // Even with no key held and the stick still pushed, the mode must not fall back.
    In().Inject(InputEvent::Key("w", false));
    In().Inject(InputEvent::Key("left shift", false));
    engine->Advance(0.5f);
    EXPECT_TRUE(manager->isPC) << "nothing sets it back";
}
}  // namespace

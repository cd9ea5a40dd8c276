/*
 * Checks how injected device events turn into polled key, button, axis and touch state, and how a
 * binding map is read from JSON. The engine tests follow one pattern: Send queues events on the
 * module, Frame or Advance lets the engine consume them, and the static Input calls then read the
 * state of that frame. Nothing sent shows before the next step, so the order of send, step and
 * read matters. The map tests run without an engine: they load or parse a map and compare its
 * entries or the reported errors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/render/Screen.h"
#include "support/EngineFixture.h"

namespace {
// A headless engine with an input module on the built-in map; one frame is 1/60 s.
class InputTest : public EngineFixture {
protected:
    // The base SetUp must run first, because it provides the engine that AddModule is called on.
    // The screen height is fixed at 600 since the expected positions depend on it: a device y of
    // 280 reads back as 600 - 280 = 320. The raw pointer is taken before the move, which leaves m
    // empty; from then on the engine owns the module and input only borrows it.
    void SetUp() override {
        EngineFixture::SetUp();
        Screen::Set(800, 600);
        auto m = std::make_unique<InputModule>(InputMap::Defaults());
        input = m.get();
        engine->AddModule(std::move(m));
    }
    void Send(const InputEvent& e) { input->Inject(e); }
    InputModule* input = nullptr;
};

// Falls back to the working directory when the variable is unset. The null check has to come
// first, as building a std::string from a null pointer is undefined.
std::string SourceRoot() {
    const char* s = std::getenv("SANDBOX_SOURCE");
    return s ? s : ".";
}
}  // namespace

TEST_F(InputTest, KeyWentDownAndUpLastExactlyOneFrame) {
    Send(InputEvent::KeyDown("space"));
    EXPECT_FALSE(Input::GetKey("space")) << "injected events wait for the next frame";
    Frame();
    EXPECT_TRUE(Input::GetKeyDown("space"));
    EXPECT_TRUE(Input::GetKey("space"));
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::AnyKeyDown());
    // No event is sent for this frame, so the held state stays while the down edge clears.
    Frame();
    EXPECT_FALSE(Input::GetKeyDown("space"));
    EXPECT_FALSE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::GetButton("Jump"));
    EXPECT_TRUE(Input::AnyKey());
    EXPECT_FALSE(Input::AnyKeyDown());
    Send(InputEvent::KeyUp("space"));
    Frame();
    EXPECT_TRUE(Input::GetKeyUp("space"));
    EXPECT_TRUE(Input::GetButtonUp("Jump"));
    EXPECT_FALSE(Input::GetButton("Jump"));
    Frame();
    EXPECT_FALSE(Input::GetKeyUp("space"));
    EXPECT_FALSE(Input::AnyKey());
}

// Both events land in the same frame. The edges therefore have to be recorded apart from the held
// state, which already reads up at the end of the frame; comparing only the states before and
// after would miss the tap.
TEST_F(InputTest, APressAndReleaseInOneFrameStillReportsBothEdges) {
    Send(InputEvent::KeyDown("e"));
    Send(InputEvent::KeyUp("e"));
    Frame();
    EXPECT_TRUE(Input::GetButtonDown("Interact"));
    EXPECT_TRUE(Input::GetButtonUp("Interact"));
    EXPECT_FALSE(Input::GetButton("Interact"));
}

TEST_F(InputTest, ARepeatedDownIsNoNewEdge) {
    Send(InputEvent::KeyDown("w"));
    Frame();
    Send(InputEvent::KeyDown("w"));
    Frame();
    EXPECT_FALSE(Input::GetKeyDown("w"));
    EXPECT_TRUE(Input::GetKey("w"));
}

TEST_F(InputTest, KeyNamesIgnoreCase) {
    Send(InputEvent::KeyDown("W"));
    Frame();
    EXPECT_TRUE(Input::GetKeyDown("w"));
    EXPECT_TRUE(Input::GetKeyDown("W"));
}

// Each binding is pressed and released alone, so a button with several keys must react to any one
// of them. The release also resets the button for the next row: "Drop" by x can only show a new
// down edge if g has let go.
TEST_F(InputTest, ButtonsMapEveryBoundKey) {
    struct Case {
        const char* button;
        InputEvent press;
        InputEvent release;
    };
    // The trigger is an analogue axis that acts as a key: 0.9 counts as pressed and 0.1 as
    // released, so the switching point may lie anywhere between them.
    std::vector<Case> cases = {
        {"Sprint", InputEvent::KeyDown("left shift"), InputEvent::KeyUp("left shift")},
        {"Aim Shoulder", InputEvent::KeyDown("q"), InputEvent::KeyUp("q")},
        {"Aim Shoulder", InputEvent::KeyDown("tab"), InputEvent::KeyUp("tab")},
        {"Drop", InputEvent::KeyDown("g"), InputEvent::KeyUp("g")},
        {"Drop", InputEvent::KeyDown("x"), InputEvent::KeyUp("x")},
        {"Fire", InputEvent::MouseButton(0, true, {5, 5}), InputEvent::MouseButton(0, false, {5, 5})},
        {"Aim", InputEvent::MouseButton(1, true, {5, 5}), InputEvent::MouseButton(1, false, {5, 5})},
        {"Jump", InputEvent::GamepadButton(0, true), InputEvent::GamepadButton(0, false)},
        {"Fire", InputEvent::GamepadAxis(InputEvent::RightTrigger, 0.9f),
         InputEvent::GamepadAxis(InputEvent::RightTrigger, 0.1f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Send(c.press);
        Frame();
        EXPECT_TRUE(Input::GetButtonDown(c.button));
        EXPECT_TRUE(Input::GetButton(c.button));
        Send(c.release);
        Frame();
        EXPECT_TRUE(Input::GetButtonUp(c.button));
        EXPECT_FALSE(Input::GetButton(c.button));
    }
}

TEST_F(InputTest, GamepadButtonsAreKeysByClassicNumber) {
    Send(InputEvent::GamepadButton(7, true));
    Frame();
    EXPECT_TRUE(Input::GetKeyDown("joystick button 7"));
    EXPECT_FALSE(Input::GetKeyDown("joystick button 6"));
}

// The raw axis follows the key at once, while the smoothed one moves a limited amount per frame in
// both directions and must end exactly on 1 or 0, without overshoot.
TEST_F(InputTest, KeyAxisRisesTowardsOneAndFallsBackToZero) {
    Send(InputEvent::KeyDown("d"));
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
    float first = Input::GetAxis("Horizontal");
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 0.2f) << "the smoothed axis does not jump to full at once";
    float prev = first;
    // Every frame must still rise, so the axis may not reach 1 before the last pass. With equal
    // steps that means less than 0.1 a frame, as ten steps of 0.1 would already be full and the
    // eleventh value could not be greater.
    for (int i = 0; i < 10; ++i) {
        Frame();
        float v = Input::GetAxis("Horizontal");
        EXPECT_GT(v, prev);
        prev = v;
    }
    engine->Advance(0.5f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.0f);

    Send(InputEvent::KeyUp("d"));
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
    float falling = Input::GetAxis("Horizontal");
    EXPECT_LT(falling, 1.0f);
    // One frame of fall must leave more than half, which tells a gradual return from a drop
    // straight to 0.
    EXPECT_GT(falling, 0.5f);
    engine->Advance(0.5f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f);
}

TEST_F(InputTest, PressingTheOppositeKeySnapsThroughZero) {
    Send(InputEvent::KeyDown("w"));
    engine->Advance(0.5f);
    ASSERT_FLOAT_EQ(Input::GetAxis("Vertical"), 1.0f);
    // Both events go into one frame, so the axis never sees a neutral frame between the keys.
    // Gliding down from 1 would still give a positive value here; only a restart from 0 makes the
    // first step negative.
    Send(InputEvent::KeyUp("w"));
    Send(InputEvent::KeyDown("s"));
    Frame();
    float v = Input::GetAxis("Vertical");
    EXPECT_LT(v, 0.0f) << "snap restarts from zero instead of gliding down from 1";
    EXPECT_GT(v, -0.2f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), -1.0f);
}

TEST_F(InputTest, BothDirectionKeysCancel) {
    Send(InputEvent::KeyDown("a"));
    Send(InputEvent::KeyDown("d"));
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
}

// Sticks skip the key smoothing, so GetAxis and GetAxisRaw must agree after a single frame. The
// 0.595 row fixes the dead zone at 0.19: (0.595 - 0.19) / (1 - 0.19) = 0.405 / 0.81 = 0.5.
// Rescaling this way lets the output start from 0 at the edge of the zone and still reach 1 at
// full deflection.
TEST_F(InputTest, GamepadSticksFeedTheMovementAxesWithADeadZone) {
    struct Case {
        int axis;
        float value;
        const char* name;
        float expected;
    };
    const Case cases[] = {
        {InputEvent::LeftX, 1.0f, "Horizontal", 1.0f},
        {InputEvent::LeftX, -1.0f, "Horizontal", -1.0f},
        {InputEvent::LeftX, 0.15f, "Horizontal", 0.0f},  // inside the dead zone
        {InputEvent::LeftX, 0.595f, "Horizontal", 0.5f},  // rescaled past the dead zone
        {InputEvent::LeftY, -1.0f, "Vertical", 1.0f},     // the device reports forward as negative
        {InputEvent::RightX, 1.0f, "Mouse X", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
        Send(InputEvent::GamepadAxis(c.axis, c.value));
        Frame();
        EXPECT_NEAR(Input::GetAxis(c.name), c.expected, 1e-3f);
        EXPECT_NEAR(Input::GetAxisRaw(c.name), c.expected, 1e-3f);
        // The stick is centred again and a frame is run, so that no row starts with the previous
        // deflection still applied.
        Send(InputEvent::GamepadAxis(c.axis, 0));
        Frame();
    }
}

TEST_F(InputTest, MouseAxesReadThisFramesMotionWithYUp) {
    // The first move only sets a known starting point; the motion under test is measured from it.
    // From (100, 300) to (150, 280) is 50 pixels right and 20 up, which at 0.1 per pixel gives 5
    // and 2.
    Send(InputEvent::MouseMove({100, 300}));
    Frame();
    Send(InputEvent::MouseMove({150, 280}));  // right and up on the screen
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 5.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), 2.0f);
    EXPECT_EQ(Input::MousePosition(), Vector2(150, 600 - 280));
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), 0.0f);
}

TEST_F(InputTest, WheelFeedsScrollAndChangeForOneFrame) {
    Send(InputEvent::MouseWheel(1));
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.1f);
    // Only a non-zero value is asked for, so neither the size nor the sign of the step is fixed
    // here.
    EXPECT_NE(Input::GetAxisRaw("Change"), 0.0f);
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.0f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Change"), 0.0f);
    Send(InputEvent::KeyDown("2"));
    Frame();
    EXPECT_NE(Input::GetAxisRaw("Change"), 0.0f) << "a number key cycles too";
}

// Three reads of the same unknown name, through two axis getters and a button getter, may log one
// warning in total. The record of names already reported must therefore be shared between the
// getters, or a poll in every frame would flood the log.
TEST_F(InputTest, UnknownNamesWarnOnceAndReadZero) {
    EXPECT_FLOAT_EQ(Input::GetAxis("Warp Drive"), 0.0f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Warp Drive"), 0.0f);
    EXPECT_FALSE(Input::GetButtonDown("Warp Drive"));
    int warnings = 0;
    for (auto& l : log.Lines())
        if (l.level == LogLevel::Warning && l.text.find("Warp Drive") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
}

TEST_F(InputTest, WithoutAModuleEverythingReadsZero) {
    // This also destroys the module that input points to, so from here on the test may use only
    // the static calls and never Send.
    engine.reset();  // the module goes with its engine
    EXPECT_FALSE(Input::GetKey("w"));
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, FingersBeginMoveStayAndEnd) {
    // The handlers capture these vectors by reference, and the engine outlives the test body, so
    // both handlers have to be removed before the vectors go out of scope.
    std::vector<std::pair<int, int>> downs, ups;  // (finger id, index)
    int d = Input::OnFingerDown([&](const Touch& t, int i) { downs.push_back({t.fingerId, i}); });
    int u = Input::OnFingerUp([&](const Touch& t, int i) { ups.push_back({t.fingerId, i}); });

    Send(InputEvent::FingerDown(3, {100, 500}));
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 3);
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.position, Vector2(100, 100)) << "y counts up from the bottom";

    // Finger 8 joins while finger 3 moves in the same frame. The delta is also in bottom-up
    // coordinates: from (100, 500) to (110, 480) on the device is +10 in x and 500 - 480 = +20 in
    // y.
    Send(InputEvent::FingerDown(8, {700, 300}));
    Send(InputEvent::FingerMove(3, {110, 480}));
    Frame();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, 20));
    EXPECT_EQ(Input::GetTouch(1).fingerId, 8);

    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(0, 0));

    // A lifted finger stays in the list for one frame as Ended, so the count is still 2. In the
    // next frame it is dropped and finger 8 slides from index 1 to index 0. An index is therefore
    // valid only within a frame; fingerId is what identifies a finger over time.
    Send(InputEvent::FingerUp(3, {110, 480}));
    Frame();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 8);

    EXPECT_EQ(downs, (std::vector<std::pair<int, int>>{{3, 0}, {8, 1}}));
    EXPECT_EQ(ups, (std::vector<std::pair<int, int>>{{3, 0}}));
    Input::RemoveFingerHandler(d);
    Input::RemoveFingerHandler(u);
    Send(InputEvent::FingerUp(8, {0, 0}));
    Frame();
    EXPECT_EQ(ups.size(), 1u) << "removed handlers hear nothing";
    EXPECT_EQ(Input::GetTouch(5).fingerId, 0) << "out of range reads a default touch";
}

TEST_F(InputTest, TheMouseCanActAsAFinger) {
    Send(InputEvent::MouseButton(0, true, {50, 50}));
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0) << "off by default";
    // The button is let go before the option is switched on, so the next press is a fresh down
    // edge and not a button already held.
    Send(InputEvent::MouseButton(0, false, {50, 50}));
    Frame();

    Input::SetMouseActsAsFinger(true);
    Send(InputEvent::MouseButton(0, true, {50, 50}));
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Send(InputEvent::MouseMove({60, 50}));
    Frame();
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, 0));
    Send(InputEvent::MouseButton(0, false, {60, 50}));
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0);
}

// ---- the map file ----------------------------------------------------------

TEST(InputMapFile, TheShippedFileMatchesTheBuiltInDefaults) {
    // The capture must exist before Load runs, or errors logged while loading would go unseen.
    LogCapture log;
    InputMap file = InputMap::Load(SourceRoot() + "/assets/input.json");
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    InputMap defaults = InputMap::Defaults();
    // The sizes are asserted because the loop indexes both lists by the file's count. Entries are
    // compared position by position, so the file must also keep the order of the built-in map.
    ASSERT_EQ(file.axes.size(), defaults.axes.size());
    for (size_t i = 0; i < file.axes.size(); ++i) {
        SCOPED_TRACE(file.axes[i].name);
        EXPECT_EQ(file.axes[i].name, defaults.axes[i].name);
        EXPECT_EQ(file.axes[i].source, defaults.axes[i].source);
        EXPECT_EQ(file.axes[i].positive, defaults.axes[i].positive);
        EXPECT_EQ(file.axes[i].negative, defaults.axes[i].negative);
        EXPECT_EQ(file.axes[i].invert, defaults.axes[i].invert);
        EXPECT_FLOAT_EQ(file.axes[i].scale, defaults.axes[i].scale);
        EXPECT_FLOAT_EQ(file.axes[i].dead, defaults.axes[i].dead);
    }
    ASSERT_EQ(file.buttons.size(), defaults.buttons.size());
    for (size_t i = 0; i < file.buttons.size(); ++i) {
        EXPECT_EQ(file.buttons[i].name, defaults.buttons[i].name);
        EXPECT_EQ(file.buttons[i].keys, defaults.buttons[i].keys);
    }
}

// Each row must log an error that names the file and, for bad content, the entry at fault, such as
// axes[0].source for the first axis. Load still returns a usable map.
TEST(InputMapFile, BadFilesLogTheFileAndFallBackToDefaults) {
    auto dir = std::filesystem::temp_directory_path() / "input_map_test";
    std::filesystem::create_directories(dir);
    struct Case {
        const char* file;
        const char* content;  // null: no file at all
        const char* mentions;
    };
    const Case cases[] = {
        {"missing.json", nullptr, "missing.json"},
        {"broken.json", "{\"axes\": [", "not valid JSON"},
        {"badsource.json", R"({"axes": [{"name": "H", "source": "telepathy"}]})", "axes[0].source"},
        {"badkeys.json", R"({"buttons": [{"name": "Jump", "keys": "space"}]})", "buttons[0].keys"},
        {"noname.json", R"({"axes": [{"source": "keys"}]})", "axes[0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto path = dir / c.file;
        // Clears what an earlier run may have left behind; the first row in particular needs the
        // file to be absent.
        std::filesystem::remove(path);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before Load opens it.
        if (c.content) std::ofstream(path) << c.content;
        // A fresh capture per row keeps an error from an earlier row from satisfying this one.
        LogCapture log;
        InputMap m = InputMap::Load(path);
        EXPECT_TRUE(log.Contains(c.file, LogLevel::Error));
        EXPECT_TRUE(log.Contains(c.mentions, LogLevel::Error));
        EXPECT_EQ(m.buttons.size(), InputMap::Defaults().buttons.size()) << "the defaults stand in";
    }
}

TEST(InputMapFile, ParsesEntriesWithTheirSettings) {
    InputMap m;
    std::string error;
    // Two entries share the name "Turn" and must both survive as separate bindings, so that a
    // stick and keys can feed one axis.
    ASSERT_TRUE(InputMap::Parse(R"({"axes": [{"name": "Turn", "source": "gamepad", "axis": 2, "dead": 0.3,
        "invert": true}, {"name": "Turn", "positive": ["l"], "negative": ["j"], "gravity": 5}],
        "buttons": [{"name": "Honk", "keys": ["h"]}]})",
                                m, error))
        << error;
    ASSERT_EQ(m.axes.size(), 2u);
    EXPECT_EQ(m.axes[0].source, AxisBinding::Source::Gamepad);
    EXPECT_EQ(m.axes[0].gamepadAxis, 2);
    EXPECT_TRUE(m.axes[0].invert);
    EXPECT_EQ(m.axes[1].source, AxisBinding::Source::Keys) << "keys is the default source";
    EXPECT_FLOAT_EQ(m.axes[1].gravity, 5.0f);
    EXPECT_EQ(m.buttons[0].keys, std::vector<std::string>{"h"});
    EXPECT_FALSE(InputMap::Parse(R"({"axes": [{"name": "T", "source": "gamepad", "axis": 9}]})", m, error));
    EXPECT_NE(error.find("axes[0].axis"), std::string::npos);
}

// Replaces the map on a module that is already running. A key sent afterwards must be looked up in
// the new bindings.
TEST_F(InputTest, AMapFromTheAssetsFolderIsUsed) {
    InputMap m;
    std::string error;
    ASSERT_TRUE(InputMap::Parse(R"({"buttons": [{"name": "Honk", "keys": ["h"]}]})", m, error));
    input->SetMap(m);
    Send(InputEvent::KeyDown("h"));
    Frame();
    EXPECT_TRUE(Input::GetButtonDown("Honk"));
}

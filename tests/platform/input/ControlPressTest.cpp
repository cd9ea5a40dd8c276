// Virtual buttons held by on-screen controls, and the gamepad letting go.
#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/render/Screen.h"
#include "support/EngineFixture.h"

namespace {
// Runs the engine with an input module on the default map. Tests queue events on the module or
// press through the static Input calls, advance with Frame(), and then read the result through
// Input.
class ControlPressTest : public EngineFixture {
protected:
    void SetUp() override {
        // Has to come first, as the base sets up the engine that the module is added to below.
        EngineFixture::SetUp();
        Screen::Set(800, 600);
        auto m = std::make_unique<InputModule>(InputMap::Defaults());
        // Taken before the move, which leaves `m` null. The engine owns the module from then on,
        // and this pointer only borrows it.
        input = m.get();
        engine->AddModule(std::move(m));
    }
    InputModule* input = nullptr;
};

TEST_F(ControlPressTest, ControlHoldsAButtonWithOneFrameEdgesLikeAKey) {
    Input::PressVirtualButton("Jump", true);
    EXPECT_FALSE(Input::GetButton("Jump")) << "like a key, the press waits for the next frame's input";
    Frame();
    EXPECT_TRUE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::GetButton("Jump"));
    // Nothing new is sent before this frame: the hold lasts without being repeated, and only the
    // one-frame edge runs out.
    Frame();
    EXPECT_FALSE(Input::GetButtonDown("Jump"));
    EXPECT_TRUE(Input::GetButton("Jump"));
    EXPECT_FALSE(Input::GetButton("Fire")) << "it holds that button only";
    EXPECT_FALSE(Input::GetKey("space")) << "and presses none of its keys";
    Input::PressVirtualButton("jump", false);  // names match without regard to case, as keys do
    Frame();
    EXPECT_TRUE(Input::GetButtonUp("Jump"));
    EXPECT_FALSE(Input::GetButton("Jump"));
    Frame();
    EXPECT_FALSE(Input::GetButtonUp("Jump"));
}

TEST_F(ControlPressTest, ControlAndKeyHoldTheSameButtonTogether) {
    // The key and the control press in the same frame, and then let go one at a time. The button
    // counts as held while either source holds it, so the key's release must not clear the
    // control's press.
    input->Inject(InputEvent::KeyDown("space"));
    Input::PressVirtualButton("Jump", true);
    Frame();
    input->Inject(InputEvent::KeyUp("space"));
    Frame();
    EXPECT_TRUE(Input::GetButton("Jump")) << "the control still holds it";
    Input::PressVirtualButton("Jump", false);
    Frame();
    EXPECT_FALSE(Input::GetButton("Jump"));
}

TEST_F(ControlPressTest, PulledOutPadLetsGoOfSticksTriggersAndButtons) {
    // The stick reports y downwards, so -1 here reads as +1 on Vertical.
    input->Inject(InputEvent::GamepadAxis(InputEvent::LeftY, -1.0f));  // pushed forward
    input->Inject(InputEvent::GamepadAxis(InputEvent::RightTrigger, 1.0f));
    input->Inject(InputEvent::GamepadButton(8, true));
    input->Inject(InputEvent::KeyDown("joystick dpad left"));
    Frame();
    // These checks make sure the pad really was in effect, since the zeros and falses after the
    // release would also hold if nothing had arrived.
    ASSERT_FLOAT_EQ(Input::GetAxis("Vertical"), 1.0f);
    ASSERT_TRUE(Input::GetButton("Fire"));
    ASSERT_TRUE(Input::GetButton("Sprint"));
    // No key-up, button-up or centred axis is sent, as a pad that is pulled out cannot send them.
    // This one call has to clear the stick, the trigger, the button and the direction, which came
    // in as a key, and it shows in the next frame.
    input->ReleaseGamepad();
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Vertical"), 0);
    EXPECT_FALSE(Input::GetButton("Fire"));
    EXPECT_FALSE(Input::GetButton("Sprint"));
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0);
}

TEST_F(ControlPressTest, PadDirectionsAndRightStickHaveTheirAxes) {
    // Each row names the event that undoes its press, because the rows share one module and a held
    // direction would carry over into the next row.
    struct Case {
        InputEvent press, release;
        const char* axis;
        float value;
    } cases[] = {
        {InputEvent::KeyDown("joystick dpad right"), InputEvent::KeyUp("joystick dpad right"), "Horizontal", 1},
        {InputEvent::KeyDown("joystick dpad down"), InputEvent::KeyUp("joystick dpad down"), "Vertical", -1},
        {InputEvent::GamepadAxis(InputEvent::RightX, 1), InputEvent::GamepadAxis(InputEvent::RightX, 0), "Look X", 1},
        {InputEvent::GamepadAxis(InputEvent::LeftY, -1), InputEvent::GamepadAxis(InputEvent::LeftY, 0), "Move Y", 1},
        {InputEvent::KeyDown("joystick dpad left"), InputEvent::KeyUp("joystick dpad left"), "Move X", -1},
        // The stick reports y downwards: pushed up, it looks up.
        {InputEvent::GamepadAxis(InputEvent::RightY, -1), InputEvent::GamepadAxis(InputEvent::RightY, 0), "Look Y", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        input->Inject(c.press);
        Frame();
        EXPECT_FLOAT_EQ(Input::GetAxisRaw(c.axis), c.value);
        // Reading zero after the release also shows that the axis follows its own input and does
        // not stick at the last value.
        input->Inject(c.release);
        Frame();
        EXPECT_FLOAT_EQ(Input::GetAxisRaw(c.axis), 0);
    }
    // The mouse does not move the look axes.
    input->Inject(InputEvent::MouseMove({100, 100}));
    Frame();
    // The frame before gave the mouse a known position, so this move is a real change of 200
    // across. The Mouse X check below proves it was seen, which gives the zero on Look X its
    // meaning.
    input->Inject(InputEvent::MouseMove({300, 50}));
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Look X"), 0);
    EXPECT_NE(Input::GetAxisRaw("Mouse X"), 0);
    // Nor do the keyboard's keys move the pad's own axes.
    input->Inject(InputEvent::KeyDown("d"));
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Move X"), 0);
    // Horizontal answers to the keyboard and to the pad, as the first row above shows, while Move
    // X answers only to the pad. Reading 1 here proves that the key arrived.
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1);
}
}  // namespace

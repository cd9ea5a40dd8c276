// The touch look area and the controls that forward a look drag, driven by
// finger and mouse events through the UI, on the on-screen controls the
// level uses.
#include "CameraWorld.h"
#include "platform/scene/Template.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UiRect.h"
#include "player/camera/TouchDeltaInput.h"
#include "player/touch/TouchControls.h"

namespace {
class TouchLookTest : public CameraWorld {
protected:
    void SetUp() override {
        CameraWorld::SetUp();
        Build();
        controls = Instantiate(engine->Assets().Load<Template>("templates/ui/touch_controls"));
        ASSERT_NE(controls, nullptr);
        look = controls->FindChild("LookArea")->GetComponent<TouchDeltaInput>();
        ASSERT_NE(look, nullptr);
        orbit->input = look;
        Frames(2);
    }
    // Window pixels (top-left origin) of a control's centre.
    Vector2 CentreOf(const char* path) {
        Rect r = controls->FindChild(path)->GetComponent<UiRect>()->ScreenRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    void Finger(InputEvent::Kind kind, int id, Vector2 at) {
        input->Inject(InputEvent::Finger(kind, id, at));
        Frames(1);
    }
    Vector2 Delta() const { return look->DeltaDirection(); }

    SceneObject* controls = nullptr;
    TouchDeltaInput* look = nullptr;
};

TEST_F(TouchLookTest, DeltaIsExactlyZeroWithoutAFinger) {
    for (int i = 0; i < 5; ++i) {
        input->Inject(InputEvent::MouseMove({600.0f + 40 * i, 300.0f - 25 * i}));
        Frames(1);
        EXPECT_EQ(Delta(), (Vector2{0, 0}));
    }
    // A drag whose finger never came (the pointer-down of a control without a finger).
    look->FakePointerDown(true, 3);
    Frames(1);
    EXPECT_EQ(Delta(), (Vector2{0, 0}));
    float h = orbit->GetH(), v = orbit->angleV;
    Frames(10);
    EXPECT_EQ(orbit->GetH(), h);
    EXPECT_EQ(orbit->angleV, v);
}

TEST_F(TouchLookTest, FingerDraggedOnTheLookAreaTurnsTheCamera) {
    look->sensitivity = 2;
    Finger(InputEvent::Kind::FingerDown, 0, {640, 360});
    ASSERT_TRUE(look->isDrag) << "the first finger on the screen lands on the look area";
    EXPECT_EQ(look->pointerID, 0);
    float h = orbit->GetH(), v = orbit->angleV;
    Finger(InputEvent::Kind::FingerMove, 0, {650, 355});  // 10 right, 5 up (window y grows down)
    EXPECT_EQ(Delta(), (Vector2{20, 10}));
    Frames(1);
    EXPECT_EQ(Delta(), (Vector2{0, 0})) << "a finger that rests does not turn";
    // The camera may read the look a frame late; by now it has all of it.
    EXPECT_NEAR(orbit->GetH(), h + 20 * orbit->horizontalAimingSpeed / 60, 1e-4f);
    EXPECT_NEAR(orbit->angleV, v + 10 * orbit->verticalAimingSpeed / 60, 1e-4f);
    Finger(InputEvent::Kind::FingerUp, 0, {650, 355});
    EXPECT_FALSE(look->isDrag);
    EXPECT_EQ(Delta(), (Vector2{0, 0}));
}

TEST_F(TouchLookTest, LiftedFingerStopsTheLookBeforeAnyPointerUp) {
    // The finger presses the use button, which does not forward; the drag
    // is started by hand, so no pointer-up of the look area will end it.
    Vector2 use = CentreOf("Controls/UseButton");
    Finger(InputEvent::Kind::FingerDown, 0, use);
    ASSERT_FALSE(look->isDrag);
    look->FakePointerDown(true, 0);
    Finger(InputEvent::Kind::FingerMove, 0, use + Vector2{20, 0});
    ASSERT_EQ(Delta(), (Vector2{20, 0}));
    input->Inject(InputEvent::FingerMove(0, use + Vector2{60, 0}));
    input->Inject(InputEvent::FingerUp(0, use + Vector2{60, 0}));
    Frames(1);
    EXPECT_EQ(Delta(), (Vector2{0, 0}));
    EXPECT_TRUE(look->isDrag);
}

TEST_F(TouchLookTest, SecondFingerOnTheStickDoesNotTakeOverTheDrag) {
    Finger(InputEvent::Kind::FingerDown, 0, {640, 300});
    ASSERT_TRUE(look->isDrag);
    Vector2 stick = CentreOf("Controls/Joystick");
    Finger(InputEvent::Kind::FingerDown, 1, stick);
    input->Inject(InputEvent::FingerMove(1, stick + Vector2{60, 0}));
    input->Inject(InputEvent::FingerMove(0, {630, 300}));
    Frames(1);
    EXPECT_EQ(Delta(), (Vector2{-10, 0})) << "only the first finger drives the look";
    EXPECT_EQ(look->currentTouch, 0);
    EXPECT_TRUE(look->isDrag);
}

TEST_F(TouchLookTest, ForwardingControlStartsAndEndsADrag) {
    Vector2 aim = CentreOf("Controls/AimButton");
    for (bool mouseFinger : {false, true}) {
        SCOPED_TRACE(mouseFinger ? "the mouse playing a finger" : "a finger");
        if (mouseFinger) {
            Input::SetMouseActsAsFinger(true);
            input->Inject(InputEvent::MouseMove(aim));
            input->Inject(InputEvent::MouseButton(0, true, aim));
        } else {
            input->Inject(InputEvent::FingerDown(4, aim));
        }
        Frames(1);
        EXPECT_TRUE(look->isDrag);
        int id = look->pointerID;
        EXPECT_EQ(look->currentTouch, id);
        if (mouseFinger) input->Inject(InputEvent::MouseMove(aim + Vector2{-30, 0}));
        else input->Inject(InputEvent::FingerMove(4, aim + Vector2{-30, 0}));
        Frames(1);
        EXPECT_EQ(Delta(), (Vector2{-30, 0})) << "dragging from the aim button looks around";
        if (mouseFinger) input->Inject(InputEvent::MouseButton(0, false, aim + Vector2{-30, 0}));
        else input->Inject(InputEvent::FingerUp(4, aim + Vector2{-30, 0}));
        Frames(1);
        EXPECT_FALSE(look->isDrag);
        EXPECT_EQ(Delta(), (Vector2{0, 0}));
    }
}

TEST_F(TouchLookTest, MouseClicksReachTheWorldUntilAFingerIsUsed) {
    Vector2 open{640, 200};  // no control there, only the look area
    input->Inject(InputEvent::MouseMove(open));
    input->Inject(InputEvent::MouseButton(0, true, open));
    Frames(1);
    EXPECT_FALSE(Input::IsPointerCapturedByUi()) << "the look area must not eat a desktop click";
    EXPECT_FALSE(look->isDrag);
    input->Inject(InputEvent::MouseButton(0, false, open));
    Frames(1);
    // The stick and buttons still take the mouse inside themselves.
    Vector2 jump = CentreOf("Controls/JumpButton");
    input->Inject(InputEvent::MouseMove(jump));
    input->Inject(InputEvent::MouseButton(0, true, jump));
    Frames(1);
    EXPECT_TRUE(Input::IsPointerCapturedByUi());
    input->Inject(InputEvent::MouseButton(0, false, jump));
    Frames(1);
    // Once a finger touched the screen, the open area is the look area's.
    Finger(InputEvent::Kind::FingerDown, 0, {200, 600});
    Finger(InputEvent::Kind::FingerUp, 0, {200, 600});
    EXPECT_TRUE(controls->GetComponent<TouchControls>()->TouchMode());
    Finger(InputEvent::Kind::FingerDown, 1, open);
    EXPECT_TRUE(Input::IsPointerCapturedByUi(1));
    EXPECT_TRUE(look->isDrag);
}

TEST_F(TouchLookTest, StickAndButtonsHideWhenTheKeyboardTakesOverUntilAFingerReturns) {
    SceneObject* buttons = controls->FindChild("Controls");
    EXPECT_TRUE(buttons->ActiveSelf());
    input->Inject(InputEvent::KeyDown("d"));
    Frames(2);
    input->Inject(InputEvent::KeyUp("d"));
    Frames(1);
    EXPECT_FALSE(buttons->ActiveSelf());
    Finger(InputEvent::Kind::FingerDown, 0, {640, 360});
    EXPECT_TRUE(buttons->ActiveSelf());
}
TEST_F(TouchLookTest, PadStickMovesTheOnScreenStickWhileNoFingerHoldsIt) {
    auto* stick = controls->FindChild("Controls/Joystick")->GetComponent<Joystick>();
    ASSERT_NE(stick, nullptr);
    input->Inject(InputEvent::GamepadAxis(InputEvent::LeftY, -1.0f));  // pushed forward
    Frames(2);
    EXPECT_NEAR(stick->Direction().y, 1.0f, 1e-4f);
    EXPECT_NEAR(stick->Direction().x, 0.0f, 1e-4f);
    // A finger on the stick's left edge takes it over.
    Rect r = controls->FindChild("Controls/Joystick")->GetComponent<UiRect>()->ScreenRect();
    Vector2 left{r.x + r.width * 0.1f, r.y + r.height / 2};
    Finger(InputEvent::Kind::FingerDown, 0, left);
    Frames(1);
    EXPECT_LT(stick->Direction().x, -0.5f);
    Finger(InputEvent::Kind::FingerUp, 0, left);
    Frames(1);
    EXPECT_NEAR(stick->Direction().y, 1.0f, 1e-4f) << "the pad has it again";
    input->Inject(InputEvent::GamepadAxis(InputEvent::LeftY, 0));
    Frames(2);
    EXPECT_EQ(stick->Direction(), (Vector2{0, 0}));
    // The keyboard's own keys do not push it: they reach the player directly.
    input->Inject(InputEvent::KeyDown("right"));
    Frames(20);
    EXPECT_EQ(stick->Direction(), (Vector2{0, 0}));
    input->Inject(InputEvent::KeyUp("right"));
}
}  // namespace

/*
 * Drives an on-screen stick with injected finger and mouse events and checks the direction it
 * reports and where its handle sits. The finger helper runs a frame after each event, so the stick
 * has handled one step before the next. A press on the stick makes that pointer its holder, and
 * moves count only from the holder until it lifts or the stick is deactivated. The direction is
 * the offset from the centre divided by the radius, zero near the centre and never longer than 1.
 */
#include <cmath>

#include "UiFixture.h"
#include "platform/ui/Joystick.h"

namespace {
// A stick 200 x 200 pixels whose centre is at window (150, 450), radius 100.
class JoystickTest : public UiTest {
protected:
    // The base SetUp has to run first, since the panel and the handle are made with the fixture's
    // engine and canvas.
    void SetUp() override {
        UiTest::SetUp();
        Image* bg = Panel("Joystick", Rect(50, 350, 200, 200), nullptr, Color(1, 1, 1, 0.3f));
        stick = bg->Owner().AddComponent<Joystick>();
        SceneObject* h = engine->CreateObject("Handle", &bg->Owner());
        auto* hr = h->AddComponent<UiRect>();
        hr->sizeDelta = {80, 80};
        // The handle covers the middle of the stick, so it is kept out of hit testing and a press
        // there lands on the background that carries the Joystick.
        h->AddComponent<Image>()->raycastTarget = false;
        stick->handle.Reset(hr);
    }
    void Finger(InputEvent::Kind kind, int id, Vector2 offset) {
        // Offsets from the centre with y up.
        input->Inject(InputEvent::Finger(kind, id, {150 + offset.x, 450 - offset.y}));
        Frame();
    }
    Joystick* stick = nullptr;
};
}  // namespace

TEST_F(JoystickTest, AFingerGivesTheDirectionAndReleasingGivesZero) {
    struct Case {
        Vector2 offset;
        Vector2 expected;
    };
    // Offsets divide by the radius of 100. (70, 70) is 99 long, just inside the rim, and stays 0.7
    // each; (200, 200) is cut to length 1, or 0.7071 each. (5, 5) is 7.1 long and reads as zero.
    const Case cases[] = {
        {{100, 0}, {1, 0}},
        {{0, 100}, {0, 1}},          // up on the screen is +y
        {{-50, 0}, {-0.5f, 0}},
        {{0, -30}, {0, -0.3f}},
        {{300, 0}, {1, 0}},          // beyond the rim: clamped to length 1
        {{70, 70}, {0.7f, 0.7f}},
        {{200, 200}, {0.7071f, 0.7071f}},
        {{5, 5}, {0, 0}},            // inside the dead zone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset.x) + "," + std::to_string(c.offset.y));
        Finger(InputEvent::Kind::FingerDown, 1, {0, 0});
        Finger(InputEvent::Kind::FingerMove, 1, c.offset);
        EXPECT_NEAR(stick->Horizontal(), c.expected.x, 1e-3f);
        EXPECT_NEAR(stick->Vertical(), c.expected.y, 1e-3f);
        EXPECT_LE(stick->Direction().Magnitude(), 1.0f + 1e-5f);
        Finger(InputEvent::Kind::FingerUp, 1, c.offset);
        EXPECT_EQ(stick->Direction(), Vector2(0, 0));
    }
}

TEST_F(JoystickTest, TheHandleFollowsTheFingerWithinTheRim) {
    Finger(InputEvent::Kind::FingerDown, 2, {40, -20});
    // The press alone moves the handle, with no move event needed. Its position has y up like the
    // offsets, so the numbers compare directly.
    EXPECT_NEAR(stick->handle->anchoredPosition.x, 40, 1e-3f);
    EXPECT_NEAR(stick->handle->anchoredPosition.y, -20, 1e-3f);
    Finger(InputEvent::Kind::FingerMove, 2, {0, 500});
    EXPECT_NEAR(stick->handle->anchoredPosition.y, 100, 1e-3f);
    Finger(InputEvent::Kind::FingerUp, 2, {0, 500});
    EXPECT_EQ(stick->handle->anchoredPosition, Vector2(0, 0));
}

TEST_F(JoystickTest, OnlyThePressingFingerMovesIt) {
    Finger(InputEvent::Kind::FingerDown, 1, {50, 0});
    Finger(InputEvent::Kind::FingerDown, 2, {-50, 0});  // a second finger on the stick
    // Had the second finger taken over, this would read -0.5.
    EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-3f);
    Finger(InputEvent::Kind::FingerUp, 2, {-50, 0});
    EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-3f) << "lifting the other finger does not release it";
    EXPECT_TRUE(stick->IsHeld());
}

TEST_F(JoystickTest, ADragThatStartsElsewhereDoesNotMoveIt) {
    input->Inject(InputEvent::FingerDown(3, {600, 300}));
    Frame();
    input->Inject(InputEvent::FingerMove(3, {150, 450}));
    Frame();
    // The drag ends on the centre, where the direction is zero even for a held stick, so IsHeld is
    // what tells the two apart.
    EXPECT_FALSE(stick->IsHeld());
    EXPECT_EQ(stick->Direction(), Vector2(0, 0));
}

TEST_F(JoystickTest, TheMouseActingAsAFingerWorksTheStick) {
    Input::SetMouseActsAsFinger(true);
    MouseDown({240, 450});
    // (240 - 150) / 100 = 0.9, and below (450 - 350) / 100 = 1 upwards.
    EXPECT_NEAR(stick->Horizontal(), 0.9f, 1e-3f);
    MouseTo({150, 350});
    EXPECT_NEAR(stick->Vertical(), 1, 1e-3f);
    MouseUp({150, 350});
    EXPECT_EQ(stick->Direction(), Vector2(0, 0));
}

TEST_F(JoystickTest, DeactivatingTheStickReleasesIt) {
    Finger(InputEvent::Kind::FingerDown, 1, {80, 0});
    stick->Owner().SetActive(false);
    // No frame runs after SetActive, so the direction has to be zero at once. The finger is never
    // lifted, and its later move carries no new press.
    EXPECT_EQ(stick->Direction(), Vector2(0, 0));
    stick->Owner().SetActive(true);
    Finger(InputEvent::Kind::FingerMove, 1, {90, 0});
    EXPECT_EQ(stick->Direction(), Vector2(0, 0)) << "a finger from before does not take it back";
}

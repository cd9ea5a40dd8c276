// The on-screen controls in the played level, at a 16:9 and a 20:9 screen:
// each control is on the screen, on top of whatever else the level draws
// there, and a finger or the mouse on it does what it is for.
#include "platform/anim/AnimationController.h"
#include "platform/scene/Template.h"
#include "player/AimBehaviour.h"
#include "player/camera/ThirdPersonOrbitCam.h"
#include "player/camera/TouchDeltaInput.h"
#include "platform/ui/Joystick.h"
#include "spawner/ObjectTool.h"
#include "player/touch/VirtualButton.h"
#include "support/PlayedLevel.h"

namespace {
class TouchControlsLevel : public PlayedLevel {
protected:
    // Window pixels (top-left origin) at fractions (fx, fy) of a control's rectangle.
    Vector2 PointIn(SceneObject& o, float fx, float fy) {
        Rect r = o.GetComponent<UiRect>()->ScreenRect();
        return {r.x + r.width * fx, r.y + r.height * fy};
    }
    // The object the UI would give a press at a window pixel.
    SceneObject* HitAt(Vector2 window) {
        return UiSystem::Get()->Raycast({window.x, static_cast<float>(Screen::Height()) - window.y});
    }
    static bool IsUnder(SceneObject* o, SceneObject* root) {
        for (; o; o = o->Parent())
            if (o == root) return true;
        return false;
    }
};

TEST_F(TouchControlsLevel, ControlsAreOnTopAndWorkAtBothScreenSizes) {
    ASSERT_NO_FATAL_FAILURE(Play());
    SceneObject* controls = engine->Find("TouchControls");
    ASSERT_NE(controls, nullptr);
    ASSERT_NE(ThirdPersonOrbitCam::instance, nullptr);
    EXPECT_EQ(ThirdPersonOrbitCam::instance->input.Get(), controls->FindChild("LookArea")->GetComponent<TouchDeltaInput>())
        << "the level's camera looks with the controls' look area";
    struct Size {
        int w, h;
    };
    struct Control {
        const char* path;
        const char* button;  // null: the stick
    };
    const Control kControls[] = {{"Controls/JumpButton", "Jump"},
                                 {"Controls/AimButton", "Aim"},
                                 {"Controls/UseButton", "Use"},
                                 {"Controls/Joystick", nullptr}};
    for (Size s : {Size{1280, 720}, Size{2400, 1080}}) {
        Screen::Set(s.w, s.h);
        Frames(2);
        for (const Control& c : kControls) {
            SCOPED_TRACE(std::string(c.path) + " at " + std::to_string(s.w) + "x" + std::to_string(s.h));
            SceneObject* o = controls->FindChild(c.path);
            ASSERT_NE(o, nullptr);
            Rect r = o->GetComponent<UiRect>()->ScreenRect();
            EXPECT_GE(r.x, 0);
            EXPECT_GE(r.y, 0);
            EXPECT_LE(r.x + r.width, s.w);
            EXPECT_LE(r.y + r.height, s.h);
            // Big enough for a thumb: at least a tenth of the screen's height.
            EXPECT_GE(r.height, s.h / 10.0f);
            // Nothing of the HUD lies over it: its middle and the middles of its edges are its own.
            for (auto [fx, fy] : {std::pair{0.5f, 0.5f}, {0.2f, 0.5f}, {0.8f, 0.5f}, {0.5f, 0.2f}, {0.5f, 0.8f}})
                EXPECT_TRUE(IsUnder(HitAt(PointIn(*o, fx, fy)), o)) << "at " << fx << ", " << fy;

            Vector2 at = PointIn(*o, c.button ? 0.5f : 0.9f, 0.5f);
            for (bool mouse : {false, true}) {
                SCOPED_TRACE(mouse ? "mouse" : "finger");
                if (mouse) {
                    input->Inject(InputEvent::MouseMove(at));
                    input->Inject(InputEvent::MouseButton(0, true, at));
                } else {
                    input->Inject(InputEvent::FingerDown(2, at));
                }
                Frames(2);  // the press holds the button from the next frame's input on
                if (c.button) EXPECT_TRUE(Input::GetButton(c.button));
                else EXPECT_GT(o->GetComponent<Joystick>()->Direction().x, 0.5f) << "pushed to the right";
                if (mouse) input->Inject(InputEvent::MouseButton(0, false, at));
                else input->Inject(InputEvent::FingerUp(2, at));
                Frames(2);
                if (c.button) EXPECT_FALSE(Input::GetButton(c.button));
                else EXPECT_EQ(o->GetComponent<Joystick>()->Direction(), (Vector2{0, 0}));
            }
        }
    }
}

TEST_F(TouchControlsLevel, UseButtonUsesTheCurrentTool) {
    ASSERT_NO_FATAL_FAILURE(Play());
    SceneObject* use = engine->Find("TouchControls")->FindChild("Controls/UseButton");
    ASSERT_NE(use, nullptr);
    spawner->SelectToolType(1);  // the remover
    Frames(2);
    // Something in the remover's reach in front of the camera.
    SceneObject* crate = nullptr;
    const Ray aim = Camera::Main()->ScreenCentreRay();
    ObjectData* entry = spawner->GetObjectByName("Wooden Crate");
    ASSERT_NE(entry, nullptr);
    crate = Instantiate(entry->Prefab.Get(), aim.origin + aim.direction * 3.0f, Quaternion::identity());
    Ref<SceneObject> alive(crate);
    Frames(2);
    ASSERT_TRUE(spawner->objectTool && spawner->objectTool->obj) << "the remover aims at the crate";
    Rect r = use->GetComponent<UiRect>()->ScreenRect();
    Vector2 at{r.x + r.width / 2, r.y + r.height / 2};
    input->Inject(InputEvent::FingerDown(0, at));
    Frames(3);
    input->Inject(InputEvent::FingerUp(0, at));
    Frames(2);
    EXPECT_FALSE(alive) << "the use button removed it";
}
TEST_F(TouchControlsLevel, HeldAimButtonAimsAndJumpButtonJumps) {
    ASSERT_NO_FATAL_FAILURE(Play());
    SceneObject* controls = engine->Find("TouchControls");
    SceneObject* player = engine->FindWithTag("Player");
    ASSERT_TRUE(controls && player);
    auto* aim = player->GetComponent<AimBehaviour>();
    ASSERT_NE(aim, nullptr);
    Vector2 at = PointIn(*controls->FindChild("Controls/AimButton"), 0.5f, 0.5f);
    input->Inject(InputEvent::FingerDown(0, at));
    engine->Advance(0.5f);
    EXPECT_TRUE(aim->aim) << "holding the aim button aims";
    input->Inject(InputEvent::FingerUp(0, at));
    engine->Advance(0.5f);
    EXPECT_FALSE(aim->aim);

    auto* anim = player->GetComponent<AnimationController>();
    ASSERT_NE(anim, nullptr);
    at = PointIn(*controls->FindChild("Controls/JumpButton"), 0.5f, 0.5f);
    input->Inject(InputEvent::FingerDown(1, at));
    bool jumped = false;
    for (int i = 0; i < 30 && !jumped; ++i) {
        Frames(1);
        jumped = anim->GetBool("Jump");
    }
    input->Inject(InputEvent::FingerUp(1, at));
    Frames(1);
    EXPECT_TRUE(jumped) << "the jump button starts a jump";
}
}  // namespace

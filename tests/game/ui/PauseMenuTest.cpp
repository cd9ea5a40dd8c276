// The level's pause menu, through the real level and its input: the pause
// keys stop game time, the buttons resume, restart and leave, the panels
// open in place of the menu, the stored sensitivity is restored, and head
// shots pop up notices that fade.
#include "menus/DemoSceneManagement.h"
#include "menus/HeadShotHUDFader.h"
#include "platform/scene/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "player/camera/ThirdPersonOrbitCam.h"
#include "services/AdsManager.h"
#include "support/PlayedLevel.h"

namespace {
// Each test calls Start to load the level, then works the menu through injected keys and clicks.
// The menu pointer belongs to the loaded level, so it has to be fetched again after every load,
// whether Start or the Restart button caused it. Hud and Tap both look up widgets through that
// pointer.
class PauseMenu : public PlayedLevel {
protected:
    void Start() {
        ASSERT_NO_FATAL_FAILURE(Play());
        menu = engine->FindObjectOfType<DemoSceneManagement>();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->Owner().CompareTag("GameController"));
    }
    // Paths are relative to ScreenHUD under the menu's own object. A missing path records a
    // failure but does not end the test, so the result may be null.
    SceneObject* Hud(const std::string& path) {
        SceneObject* o = menu->Owner().FindChild("ScreenHUD/" + path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    // The click goes to the widget's place on the screen instead of calling its handler, so a
    // button that is hidden or covered does not react. A missing widget is reported by Hud and
    // then skipped.
    void Tap(const std::string& path) {
        SceneObject* o = Hud(path);
        if (o) Click(Centre(*o));
    }
    DemoSceneManagement* menu = nullptr;
};

TEST_F(PauseMenu, ThePauseKeysStopGameTimeAndOpenTheMenu) {
    for (const char* key : {"escape", "joystick button 7"}) {
        SCOPED_TRACE(key);
        // The level is loaded afresh for each key, so the second key is not tried on a level the
        // first has already paused and resumed.
        ASSERT_NO_FATAL_FAILURE(Start());
        Key(key);
        EXPECT_EQ(Time::TimeScale(), 0.0f);
        EXPECT_TRUE(menu->mainMenuUI->ActiveSelf());
        EXPECT_EQ(Selectable::Focused(), Hud("MainMenuUI/Buttons/Resume")->GetComponent<Button>())
            << "the menu's first button has the focus";
        // Both clocks are read after the pause has taken hold. The 60 frames that follow are one
        // second of real time, and exact equality shows that not even a single physics step
        // slipped through.
        const double gameTime = engine->GameTime();
        const int64_t steps = engine->PhysicsStepCount();
        Frames(60);
        EXPECT_EQ(engine->GameTime(), gameTime);
        EXPECT_EQ(engine->PhysicsStepCount(), steps) << "the world stands still";
        Key(key);
        EXPECT_EQ(Time::TimeScale(), 0.0f) << "the key again only re-opens the menu";
        Tap("MainMenuUI/Buttons/Resume");
        EXPECT_EQ(Time::TimeScale(), 1.0f);
        EXPECT_FALSE(menu->mainMenuUI->ActiveSelf());
        Frames(6);
        EXPECT_GT(engine->GameTime(), gameTime);
    }
}

TEST_F(PauseMenu, TimedWaitsOfTheLevelStandStillWhilePaused) {
    ASSERT_NO_FATAL_FAILURE(Start());
    AdsManager* ads = AdsManager::instance;
    ASSERT_NE(ads, nullptr);
    // The 120 paused frames are two seconds, long enough for a timer on real time to fall below
    // 50. After resuming, only a drop is asserted, not its size.
    ads->timerForAd = 50;
    Key("escape");
    Frames(120);
    EXPECT_EQ(ads->timerForAd, 50) << "the interstitial interval runs in game time";
    Tap("MainMenuUI/Buttons/Resume");
    Frames(60);
    EXPECT_LT(ads->timerForAd, 50);
}

TEST_F(PauseMenu, EscapeClosesAnOpenSpawnMenuFirstAndDoesNotPause) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // The spawn menu's panel, open: what the spawner reports as its menu.
    SceneObject* panel = engine->CreateObject("Open spawn menu");
    Ref<SceneObject> authored = spawner->objectSpawnerUIGroup;
    spawner->objectSpawnerUIGroup = panel;
    // One frame passes with the panel open, so the menu has had a chance to notice it before the
    // key arrives.
    Frames(1);
    // Closed by escape in the same frame, as the spawn menu does.
    input->Inject(InputEvent::Key("escape", true));
    // The panel is already inactive when the frame handles the key. A menu that looked only at the
    // present state would find nothing open and pause, so the state of the frame before has to
    // count.
    panel->SetActive(false);
    Frames(1);
    // The release needs a frame of its own, otherwise the later escape would not be a new press.
    input->Inject(InputEvent::Key("escape", false));
    Frames(1);
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_FALSE(menu->AnyPanelOpen());
    Key("escape");  // now nothing else is open: it pauses
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    spawner->objectSpawnerUIGroup = authored;
}

TEST_F(PauseMenu, EveryPanelsWidgetsAreReachableAndReadableAtBothScreenSizes) {
    struct Size {
        int w, h;
    };
    for (Size size : {Size{1280, 720}, Size{2400, 1080}}) {
        SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
        // The size is set before the level loads, so the whole interface is laid out for it from
        // the start.
        Screen::Set(size.w, size.h);
        ASSERT_NO_FATAL_FAILURE(Start());
        Key("escape");
        for (const char* name : {"MainMenuUI", "AboutUI", "SettingsUI", "KeyboardUI", "GamepadUI", "SensitivityUI"}) {
            SCOPED_TRACE(name);
            SceneObject* panel = Hud(name);
            if (std::string(name) == "MainMenuUI") menu->MainMenu();
            else menu->ShowCustomUI(panel);
            // A frame passes after the switch of panels before any rectangle is read or any ray is
            // cast.
            Frames(1);
            Rect card = panel->FindChild("Card")->GetComponent<UiRect>()->ScreenRect();
            EXPECT_GE(card.y, 0);
            EXPECT_LE(card.yMax(), size.h);
            EXPECT_GE(card.x, 0);
            EXPECT_LE(card.xMax(), size.w);
            int widgets = 0;
            for (Selectable* s : panel->GetComponentsInChildren<Selectable>()) {
                ++widgets;
                Vector2 c = Centre(s->Owner());
                // Raycast counts y from the opposite edge to Centre, hence the flip: at a height
                // of 720 a centre at y 100 is looked up at 620.
                SceneObject* hit = UiSystem::Get()->Raycast({c.x, size.h - c.y});
                bool reached = false;
                // The topmost hit is often a label or image inside the widget, so the walk goes up
                // through the parents. The widget counts as reached when it is the hit itself or
                // one of its ancestors.
                for (SceneObject* o = hit; o; o = o->Parent()) reached = reached || o == &s->Owner();
                EXPECT_TRUE(reached) << s->Owner().name << " is under " << (hit ? hit->name : std::string("nothing"));
            }
            // Without this a panel with no widgets would pass, since the loop above would check
            // nothing.
            EXPECT_GT(widgets, 0);
            for (Label* l : panel->GetComponentsInChildren<Label>()) {
                float scale = UiRect::RootCanvasOf(l->Owner())->ScaleFactor();
                // Text is measured in real pixels after the canvas scale, so a label that is large
                // enough in layout units can still fail on the smaller screen.
                EXPECT_GE(l->DrawnPixelSize(l->ScreenRect(), scale), 14) << l->Owner().name;
            }
        }
    }
}

TEST_F(PauseMenu, ThePauseKeyWaitsWhileAnAdIsOnScreen) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Frames(12);  // the stand-in's quick load
    ASSERT_NE(AdsManager::instance, nullptr);
    AdsManager::ShowInterstitial();
    Frames(1);
    ASSERT_TRUE(ads::Service::Showing().active);
    Key("escape");
    // Time still runs under the ad, so the menu cannot rely on a stopped clock here and has to
    // know about the ad itself. The ignored press is also not saved up: a new one is needed after
    // the ad closes.
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_FALSE(menu->AnyPanelOpen()) << "no pause menu over the ad";
    ads::Service::Close();
    Frames(1);
    Key("escape");
    EXPECT_EQ(Time::TimeScale(), 0.0f);
}

// A time scale of 0 has two meanings for the menu. With no panel open, something else stopped the
// world and the key is ignored; with a panel open, the menu itself is in charge and the key works.
TEST_F(PauseMenu, ThePauseKeyWaitsWhileSomethingElseHasStoppedTheWorld) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Time::SetTimeScale(0);  // as the coffee break's countdown does; it starts time again itself
    Key("escape");
    EXPECT_FALSE(menu->AnyPanelOpen()) << "no pause menu that the break's end would run time under";
    Time::SetTimeScale(1);
    Key("escape");
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    EXPECT_TRUE(menu->AnyPanelOpen());
    Key("escape");
    EXPECT_TRUE(menu->mainMenuUI->ActiveSelf()) << "with the menu open the key still re-opens it";
}

TEST_F(PauseMenu, EachInformationPanelOpensInPlaceOfTheMenuAndBackReturns) {
    ASSERT_NO_FATAL_FAILURE(Start());
    struct Case {
        const char* button;
        const char* panel;
        const char* firstWidget;
    };
    // The first widget is the one that must take the focus. It also picks the way back: the three
    // panels that start with Back are left by that button, the settings by the pause key.
    for (Case c : {Case{"Settings", "SettingsUI", "Sound"}, Case{"Keyboard", "KeyboardUI", "Back"},
                   Case{"Gamepad", "GamepadUI", "Back"}, Case{"About", "AboutUI", "Back"}}) {
        SCOPED_TRACE(c.panel);
        Key("escape");
        Tap(std::string("MainMenuUI/Buttons/") + c.button);
        SceneObject* panel = Hud(c.panel);
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->ActiveSelf());
        EXPECT_FALSE(menu->mainMenuUI->ActiveSelf());
        EXPECT_EQ(Selectable::Focused(), Hud(std::string(c.panel) + "/Buttons/" + c.firstWidget)->GetComponent<Selectable>());
        EXPECT_EQ(Time::TimeScale(), 0.0f) << "still paused";
        if (std::string(c.firstWidget) == "Back") {
            Tap(std::string(c.panel) + "/Buttons/Back");
        } else {
            Key("escape");  // the pause key goes back to the menu from anywhere
        }
        EXPECT_TRUE(menu->mainMenuUI->ActiveSelf());
        EXPECT_FALSE(panel->ActiveSelf());
        // Resuming closes the menu, so the next case again starts from a running level.
        Tap("MainMenuUI/Buttons/Resume");
    }
    // The sensitivity panel is one level further in, from the settings.
    Key("escape");
    Tap("MainMenuUI/Buttons/Settings");
    Tap("SettingsUI/Buttons/Sensitivity");
    EXPECT_TRUE(menu->adjustSensitivityUI->ActiveSelf());
    EXPECT_FALSE(menu->settingsUI->ActiveSelf());
}

TEST_F(PauseMenu, RestartReloadsTheLevelAndMainMenuLoadsTheMenuWithTimeRunning) {
    ASSERT_NO_FATAL_FAILURE(Start());
    SceneObject* marker = engine->CreateObject("Left behind");
    // The Ref turns false once its object is destroyed. The marker is not part of the level's own
    // content, so a reload cannot bring it back, while a mere reset of the level would leave it
    // alive.
    Ref<SceneObject> ref(marker);
    Key("escape");
    Tap("MainMenuUI/Buttons/Restart");
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_FALSE(ref) << "the level was loaded again";
    EXPECT_EQ(engine->ActiveScene().BuildIndex(), 1);
    // The old menu went away with the old level, and the next Tap looks up its button through this
    // pointer.
    menu = engine->FindObjectOfType<DemoSceneManagement>();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->AnyPanelOpen());
    Key("escape");
    Tap("MainMenuUI/Buttons/Exit");
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_EQ(engine->ActiveScene().BuildIndex(), 0);
}

TEST_F(PauseMenu, TheStoredSensitivityIsRestoredWhenTheLevelStarts) {
    struct Case {
        const char* name;
        bool stored;
        float value;
        float expected;
    };
    // The stored number is ten times the camera's speed, so 6 gives 0.6 and 60 gives 6.0. With
    // nothing stored the speed must be 6.0 too, not the 0 that an absent value read as zero would
    // give; the 0 in that case is never written.
    for (Case c : {Case{"stored 6", true, 6, 0.6f}, Case{"nothing stored", false, 0, 6.0f},
                   Case{"stored 60, the default", true, 60, 6.0f}}) {
        SCOPED_TRACE(c.name);
        // The store is emptied and filled before Start because the value is read while the level
        // starts. Clearing it also keeps one case's value out of the next.
        Prefs::DeleteAll();
        if (c.stored) Prefs::SetFloat("aimingSpeed", c.value);
        ASSERT_NO_FATAL_FAILURE(Start());
        ThirdPersonOrbitCam* cam = ThirdPersonOrbitCam::instance;
        ASSERT_NE(cam, nullptr);
        EXPECT_FLOAT_EQ(cam->horizontalAimingSpeed, c.expected);
        EXPECT_FLOAT_EQ(cam->verticalAimingSpeed, c.expected);
    }
}

TEST_F(PauseMenu, TheSliderInTheLevelStoresTheSensitivityForTheNextStart) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Key("escape");
    Tap("MainMenuUI/Buttons/Settings");
    Tap("SettingsUI/Buttons/Sensitivity");
    SceneObject* slider = Hud("SensitivityUI/Buttons/Slider");
    ASSERT_NE(slider, nullptr);
    Rect r = slider->GetComponent<UiRect>()->ScreenRect();
    Click({r.x + r.width * 0.25f, r.y + r.height / 2});  // a quarter along: a low value
    // The fallback of -1 makes a value that was never stored fail the check below.
    const float stored = Prefs::GetFloat("aimingSpeed", -1);
    ASSERT_GT(stored, 0);
    EXPECT_LT(stored, 60);
    EXPECT_FLOAT_EQ(ThirdPersonOrbitCam::instance->horizontalAimingSpeed, stored / 10);
    Tap("SensitivityUI/Buttons/Back");
    Tap("MainMenuUI/Buttons/Restart");
    ASSERT_NE(ThirdPersonOrbitCam::instance, nullptr);
    // The camera is looked up again through the static instance, since a pointer taken before the
    // restart would refer to the old level's camera.
    EXPECT_FLOAT_EQ(ThirdPersonOrbitCam::instance->horizontalAimingSpeed, stored / 10);
}

TEST_F(PauseMenu, TheLevelsGroupSelectorStepsOnTAndItsSwatchFollows) {
    ASSERT_NO_FATAL_FAILURE(Start());
    Dropdown* groups = spawner->groupSelector.Get();
    ASSERT_NE(groups, nullptr);
    Image* swatch = groups->Owner().Child(0)->GetComponent<Image>();
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(groups->Value(), 0);
    EXPECT_EQ(swatch->color, Color(1, 0, 0, 1));
    const Color expected[] = {{0, 1, 0, 1}, {0, 0, 1, 1}, {1, 0, 0, 1}};
    // With three groups, presses 1, 2 and 3 select options 1, 2 and 0, so the third press proves
    // the wrap back to red.
    for (int press = 1; press <= 3; ++press) {
        Key("t");
        EXPECT_EQ(groups->Value(), press % 3);
        EXPECT_EQ(swatch->color, expected[press - 1]) << "press " << press;
    }
    // A choice in the open list recolours the swatch at once, too.
    Click(Centre(groups->Owner()));
    SceneObject* row = FindByPrefix(groups->Owner(), "Item 2:");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Child(1)->GetComponent<Image>()->color, Color(0, 0, 1, 1)) << "the row's marker";
    Click(Centre(*row));
    EXPECT_EQ(groups->Value(), 2);
    EXPECT_EQ(swatch->color, Color(0, 0, 1, 1));
}

TEST_F(PauseMenu, HeadShotNoticesFadeOutIndependently) {
    ASSERT_NO_FATAL_FAILURE(Start());
    SceneObject* info = Hud("InfoHUD");
    ASSERT_NE(info, nullptr);
    // The panel may already have children, so notices are counted and indexed from this number.
    // New ones are added at the end, in the order of the hits.
    const int before = info->ChildCount();
    // As an NPC body hit in the head sends it.
    engine->FindWithTag("GameController")->SendMessage("HeadShotCallback");
    Frames(30);  // half a second
    engine->FindWithTag("GameController")->SendMessage("HeadShotCallback");
    Frames(1);
    ASSERT_EQ(info->ChildCount(), before + 2);
    Image* first = info->Child(before)->GetComponent<Image>();
    Image* second = info->Child(before + 1)->GetComponent<Image>();
    // The second notice is 30 frames younger, and at one unit of alpha per second that is 30 / 60
    // = 0.5 more alpha.
    EXPECT_NEAR(second->color.a - first->color.a, 0.5f, 0.02f) << "each fades from its own start";
    const float start = menu->headshotHUD->Root().GetComponent<Image>()->color.a;
    Frames(32);  // past the first notice's life
    EXPECT_EQ(info->ChildCount(), before + 1) << "the first notice removed itself";
    // With the first notice gone, the second has moved up to its index. It has lived 1 + 32 = 33
    // frames, so it has lost 33 / 60 = 0.55 from the starting alpha.
    EXPECT_NEAR(info->Child(before)->GetComponent<Image>()->color.a, start - 33.0f / 60, 0.02f)
        << "the second loses one unit of alpha per second";
    Frames(30);
    EXPECT_EQ(info->ChildCount(), before);
}

TEST_F(PauseMenu, AHeadShotNoticeWaitsWhileThePauseMenuIsOpen) {
    ASSERT_NO_FATAL_FAILURE(Start());
    SceneObject* info = Hud("InfoHUD");
    const int before = info->ChildCount();
    engine->FindWithTag("GameController")->SendMessage("HeadShotCallback");
    Frames(6);
    Key("escape");
    // Two seconds is well past the life of a notice, so one that faded in real time would be gone
    // by now. The 70 frames after resuming are enough to finish the fade.
    Frames(120);
    ASSERT_EQ(info->ChildCount(), before + 1) << "it fades in game time";
    Tap("MainMenuUI/Buttons/Resume");
    Frames(70);
    EXPECT_EQ(info->ChildCount(), before);
}
}  // namespace

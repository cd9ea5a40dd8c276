// The main menu scene as a player meets it: its buttons reached by real
// clicks and finger taps at a desktop and a wide phone size, the start with
// its fade and interstitial, the sound setting kept between runs, the master
// volume, and the scenario runner's way past the menu.
#include <sstream>

#include "game/ScenarioCommands.h"
#include "game/ScenarioRunner.h"
#include "game/StartLevel.h"
#include "menus/FadeUI.h"
#include "menus/Menu.h"
#include "menus/MenuNavigation.h"
#include "menus/SettingsMenu.h"
#include "platform/app/App.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Screen.h"
#include "platform/scene/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GroupOpacity.h"
#include "platform/ui/Label.h"
#include "platform/ui/Toggle.h"
#include "services/SoundManager.h"
#include "support/PlayedLevel.h"

namespace {
// Loads the menu scene and works its widgets through injected mouse, finger, key and stick events,
// then checks the panels, the active scene, the stored preference and the master volume. OpenMenu
// has to run before At, Tap or SoundToggle, because it sets the `ui` pointer they search from.
// Preferences, volume and log carry over from one OpenMenu to the next within a test, so tests
// that loop or reopen put them into a known state first. MenuScenario, further down, sends JSON
// command lists to the same engine.
class MainMenu : public PlayedLevel {
protected:
    // Loads scene 0 anew and looks its objects up again, so pointers from an earlier call are not
    // reused. A failed ASSERT returns only from this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void OpenMenu() {
        ASSERT_TRUE(engine->LoadSceneNow(0));
        Frames(2);
        ui = engine->Find("MenuUI");
        ASSERT_NE(ui, nullptr);
        settings = ui->GetComponent<SettingsMenu>();
        ASSERT_NE(settings, nullptr);
    }
    // A missing path records a failure and returns null, which Tap turns into no input at all.
    SceneObject* At(const std::string& path) {
        SceneObject* o = ui->FindChild(path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    Toggle* SoundToggle() { return At("SettingsPanel/Buttons/Sound")->GetComponent<Toggle>(); }
    void Tap(const std::string& path, bool finger) {
        SceneObject* o = At(path);
        if (!o) return;
        Vector2 p = Centre(*o);
        // Down and up go into separate frames, so the press is seen by itself before the release.
        // Both carry the same finger id, 3, which ties them together.
        if (finger) {
            input->Inject(InputEvent::FingerDown(3, p));
            Frames(1);
            input->Inject(InputEvent::FingerUp(3, p));
            Frames(1);
        } else {
            Click(p);
        }
    }
    SceneObject* ui = nullptr;
    SettingsMenu* settings = nullptr;
};

TEST_F(MainMenu, EveryButtonIsReachedByClicksAndTapsAtBothScreenSizes) {
    struct Size {
        int w, h;
    };
    for (Size size : {Size{1280, 720}, Size{2400, 1080}})
        for (bool finger : {false, true}) {
            SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h) + (finger ? ", finger" : ", mouse"));
            // The size is set before the scene loads, so each round starts on the main panel at
            // its own size.
            Screen::Set(size.w, size.h);
            ASSERT_NO_FATAL_FAILURE(OpenMenu());
            for (const char* path : {"MainPanel/Buttons/Start", "MainPanel/Buttons/Settings", "MainPanel/Buttons/Quit"}) {
                SceneObject* b = At(path);
                Rect r = b->GetComponent<UiRect>()->ScreenRect();
                EXPECT_GE(r.x, 0) << path;
                EXPECT_LE(r.xMax(), size.w) << path;
                EXPECT_GE(r.y, 0) << path;
                EXPECT_LE(r.yMax(), size.h) << path;
                EXPECT_GE(r.height, 48) << path << ": big enough for a finger";
                Vector2 c = Centre(*b);
                // Raycast counts y from the opposite edge to Centre, hence the flip: on a 720 high
                // screen a centre at y 200 is asked for at 520.
                SceneObject* hit = UiSystem::Get()->Raycast({c.x, size.h - c.y});
                EXPECT_EQ(hit, b) << path << " is the top-most widget at its centre, not "
                                  << (hit ? hit->name : std::string("nothing"));
            }
            Tap("MainPanel/Buttons/Settings", finger);
            ASSERT_TRUE(At("SettingsPanel")->ActiveSelf());
            EXPECT_FALSE(At("MainPanel")->ActiveSelf());
            // Tapped twice so that sound ends up on again. The setting is stored, and a round that
            // left it off would open the next one with the toggle off.
            Tap("SettingsPanel/Buttons/Sound", finger);
            EXPECT_FALSE(SoundToggle()->IsOn());
            Tap("SettingsPanel/Buttons/Sound", finger);
            EXPECT_TRUE(SoundToggle()->IsOn());
            Tap("SettingsPanel/Buttons/Back", finger);
            EXPECT_TRUE(At("MainPanel")->ActiveSelf());
        }
    // Last, as a quit stops the frames: the quit button ends the run.
    Tap("MainPanel/Buttons/Quit", true);
    EXPECT_TRUE(engine->QuitRequested());
}

TEST_F(MainMenu, TextIsReadableAtBothScreenSizes) {
    for (int w : {1280, 2400}) {
        SCOPED_TRACE(w);
        Screen::Set(w, w == 1280 ? 720 : 1080);
        ASSERT_NO_FATAL_FAILURE(OpenMenu());
        for (Label* l : ui->GetComponentsInChildren<Label>(true)) {
            Rect r = l->ScreenRect();
            // The canvas's scale factor goes into the size, so 14 is compared with the text as
            // drawn at this screen size.
            EXPECT_GE(l->DrawnPixelSize(r, UiRect::RootCanvasOf(l->Owner())->ScaleFactor()), 14) << l->Owner().name;
        }
    }
}

TEST_F(MainMenu, StartFadesToBlackThenShowsAnInterstitialAndLoadsTheLevel) {
    ASSERT_NO_FATAL_FAILURE(OpenMenu());
    auto* fade = At("Fade")->GetComponent<GroupOpacity>();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->alpha, 0);
    // The count keeps running, so the check below compares with its value from before the tap.
    const int interstitials = ads::Service::Presented(ads::AdFormat::Interstitial);
    Tap("MainPanel/Buttons/Start", false);
    // About half way through the fade. The check takes a range of alpha, not one value, because
    // the tap uses up frames of its own.
    Frames(30);
    EXPECT_GT(fade->alpha, 0.3f);
    EXPECT_LT(fade->alpha, 0.7f);
    EXPECT_EQ(engine->ActiveScene().BuildIndex(), 0) << "the menu waits for its fade";
    // With the 30 before, 65 frames after the tap must be enough to finish the fade and load scene
    // 1.
    Frames(35);
    EXPECT_EQ(engine->ActiveScene().BuildIndex(), 1);
    EXPECT_EQ(ads::Service::Presented(ads::AdFormat::Interstitial), interstitials + 1);
}

TEST_F(MainMenu, TheMenuKeepsTheScreenAwakeAndAimsAtSixtyFramesASecond) {
    // Both start at other values than the menu wants, so the checks pass only if opening the menu
    // sets them.
    App::SetKeepScreenAwake(false);
    App::SetTargetFrameRate(0);
    ASSERT_NO_FATAL_FAILURE(OpenMenu());
    EXPECT_TRUE(App::KeepScreenAwake());
    EXPECT_EQ(App::TargetFrameRate(), 60);
}

TEST_F(MainMenu, AFirstRunHasSoundOnAndStoresNothingUntilTheToggleChanges) {
    // Neither silent nor full, so the 1.0 below has to come from the menu applying its default.
    // That default is applied but not saved.
    Audio::SetMasterVolume(0.3f);
    ASSERT_NO_FATAL_FAILURE(OpenMenu());
    EXPECT_TRUE(SoundToggle()->IsOn());
    EXPECT_EQ(Audio::MasterVolume(), 1.0f);
    EXPECT_FALSE(Prefs::HasKey("Settings"));
}

TEST_F(MainMenu, TurningSoundOffIsStoredExactlyAndHoldsAtTheNextStart) {
    ASSERT_NO_FATAL_FAILURE(OpenMenu());
    Tap("MainPanel/Buttons/Settings", false);
    Tap("SettingsPanel/Buttons/Sound", false);
    // Compared as raw text, so even a change of spacing or of the member's name fails here.
    EXPECT_EQ(Prefs::GetString("Settings"), R"({"soundsEnabled":false})");
    EXPECT_EQ(Audio::MasterVolume(), 0.0f);
    // The next run: a fresh process that reads the same file.
    Audio::SetMasterVolume(1.0f);
    // The volume has just been put at 1, so the 0 expected after opening must come from the
    // setting that is read back.
    Prefs::Open(prefsFile);
    ASSERT_NO_FATAL_FAILURE(OpenMenu());
    EXPECT_FALSE(SoundToggle()->IsOn());
    EXPECT_EQ(Audio::MasterVolume(), 0.0f);
    EXPECT_EQ(Prefs::GetString("Settings"), R"({"soundsEnabled":false})") << "reading writes nothing";
    Tap("MainPanel/Buttons/Settings", false);
    Tap("SettingsPanel/Buttons/Sound", false);
    EXPECT_EQ(Prefs::GetString("Settings"), R"({"soundsEnabled":true})");
    EXPECT_EQ(Audio::MasterVolume(), 1.0f);
}

TEST_F(MainMenu, AStoredSettingThatCannotBeReadLeavesSoundAndToggleAsTheyWere) {
    struct Case {
        const char* name;
        const char* stored;  // null: a number under the key
        bool warns;
        bool toggleOn;
        float volume;  // before: 0.4
    };
    // There are two outcomes. Text that does not parse, or a value of the wrong kind, gives a
    // warning and keeps the toggle on and the volume at 0.4. A valid object without the member
    // counts as sound off: no warning, toggle off, volume 0.
    for (Case c : {Case{"not JSON", "{soundsEnabled:", true, true, 0.4f},
                   Case{"a member of the wrong kind", R"({"soundsEnabled":1})", true, true, 0.4f},
                   Case{"not a string", nullptr, true, true, 0.4f},
                   Case{"an object without the member", "{}", false, false, 0.0f},
                   Case{"other members only", R"({"music":true})", false, false, 0.0f}}) {
        SCOPED_TRACE(c.name);
        // Cleared each round, or the warning from an earlier case would still be found when a
        // later one is checked.
        log.Clear();
        Prefs::DeleteAll();
        if (c.stored) Prefs::SetString("Settings", c.stored);
        else Prefs::SetFloat("Settings", 1.0f);
        Audio::SetMasterVolume(0.4f);
        ASSERT_NO_FATAL_FAILURE(OpenMenu());
        EXPECT_EQ(log.Contains("preference \"Settings\"", LogLevel::Warning), c.warns);
        EXPECT_EQ(SoundToggle()->IsOn(), c.toggleOn);
        EXPECT_FLOAT_EQ(Audio::MasterVolume(), c.volume);
        if (c.stored) {
            EXPECT_EQ(Prefs::GetString("Settings"), c.stored) << "the stored value stays until the next save";
        }
        ResetProcessState();  // the warning is once per stored text and process
        RegisterGameTypes();
    }
}

TEST_F(MainMenu, TheMasterVolumeSilencesTheInterfaceSoundsAndTwoInOneFrameBothPlay) {
    ASSERT_NO_FATAL_FAILURE(OpenMenu());
    auto* audio = AudioSystem::Active();
    ASSERT_NE(audio, nullptr);
    SoundManager* sounds = SoundManager::Instance;
    ASSERT_NE(sounds, nullptr);
    // Gives the largest absolute sample captured over the 6 frames after the requests. A sound
    // still ringing from an earlier call would count too, so the test lets 30 frames pass between
    // calls.
    auto loudness = [&](int plays) {
        audio->StartCapture();
        for (int i = 0; i < plays; ++i) sounds->PlaySound(SoundManager::SoundType::Button);
        Frames(6);
        float peak = 0;
        for (float s : audio->TakeCapture()) peak = std::max(peak, std::fabs(s));
        return peak;
    };
    const float one = loudness(1);
    EXPECT_GT(one, 0.01f);
    Frames(30);
    // Two equal clips started together add up, so the peak should rise well above that of one:
    // from a peak of 0.2, more than 0.26 is needed. If the second request replaced the first, the
    // peak would stay about the same.
    EXPECT_GT(loudness(2), one * 1.3f) << "two requests in one frame sound together";
    Frames(30);
    settings->soundToggle->SetIsOn(false);  // as the toggle's change runs: save, then apply
    EXPECT_EQ(Audio::MasterVolume(), 0.0f);
    Frames(30);
    // Exact zero needs no tolerance, as a sample multiplied by a volume of 0 is 0.
    EXPECT_EQ(loudness(1), 0.0f);
}

TEST_F(MainMenu, ASoundTypeWithoutAClipPlaysNothing) {
    ASSERT_NO_FATAL_FAILURE(OpenMenu());
    auto* audio = AudioSystem::Active();
    SoundManager* sounds = SoundManager::Instance;
    for (int type : {-1, 4, 99}) {
        audio->StartCapture();
        sounds->PlaySound(type);
        Frames(3);
        // ASSERT stops at the first sample that is not silent; EXPECT would report each one of a
        // long capture.
        for (float s : audio->TakeCapture()) ASSERT_EQ(s, 0.0f) << type;
    }
}

TEST_F(MainMenu, ArrowsAndEnterWorkTheMenuWithoutAMouse) {
    ASSERT_NO_FATAL_FAILURE(OpenMenu());
    // Asks for the focus afresh at each call and answers "none" when nothing has it, so a lost
    // focus fails with a readable name.
    auto focused = [&] { return Selectable::Focused() ? Selectable::Focused()->Owner().name : std::string("none"); };
    EXPECT_EQ(focused(), "Start") << "the first button has the focus at start";
    Key("down");
    EXPECT_EQ(focused(), "Settings");
    Key("down");
    EXPECT_EQ(focused(), "Quit");
    Key("down");
    EXPECT_EQ(focused(), "Quit") << "nothing further down";
    // A quick tap, down and up within one frame, as a key on a slow frame arrives.
    input->Inject(InputEvent::Key("up", true));
    input->Inject(InputEvent::Key("up", false));
    Frames(1);
    EXPECT_EQ(focused(), "Settings");
    Key("return");
    ASSERT_TRUE(At("SettingsPanel")->ActiveSelf());
    EXPECT_EQ(focused(), "Sound");
    EXPECT_TRUE(SoundToggle()->IsOn()) << "the Enter that opened the panel does not also flip its toggle";
    Key("return");
    EXPECT_FALSE(SoundToggle()->IsOn()) << "Enter flips the focused toggle";
    EXPECT_EQ(Prefs::GetString("Settings"), R"({"soundsEnabled":false})");
    Key("escape");
    EXPECT_TRUE(At("MainPanel")->ActiveSelf()) << "escape goes back";
    // Focus returns to the panel's first button, not to Settings, which was used to leave it.
    EXPECT_EQ(focused(), "Start");
    // A gamepad stick pushed down moves once per push.
    input->Inject(InputEvent::GamepadAxis(InputEvent::LeftY, 0.9f));
    // One event holds the stick down for all ten frames, yet the focus moves a single step from
    // Start. Were each frame to count as a push, it would run on to Quit.
    Frames(10);
    EXPECT_EQ(focused(), "Settings");
    input->Inject(InputEvent::GamepadAxis(InputEvent::LeftY, 0.0f));
    Frames(2);
}

// ---- the scenario runner and the menu ----------------------------------------------

class MenuScenario : public MainMenu {
protected:
    // Runs a command list on the test's own engine and returns the runner's code: the tests expect
    // 0 for success, 1 for a command that fails as it runs and 2 for an argument that is refused.
    // Answers and errors are joined in `out`, answers first, so a search there does not tell them
    // apart. Malformed JSON throws in parse, before the runner starts.
    int Run(const std::string& text, std::string& out) {
        ScenarioRunner runner(*engine);
        RegisterScenarioCommands(runner);
        std::stringstream o, err;
        int code = runner.Run(nlohmann::json::parse(text), o, err);
        out = o.str() + err.str();
        return code;
    }
};

TEST_F(MenuScenario, TheDefaultStartGoesPastTheMenuToTheLevel) {
    ASSERT_TRUE(engine->LoadSceneNow(0));
    std::string out;
    // The only command is a pause without `on`, which just reports, so the move from scene 0 to
    // scene 1 is the runner's own doing.
    ASSERT_EQ(Run(R"([{"cmd":"pause"}])", out), 0) << out;
    EXPECT_EQ(engine->ActiveScene().BuildIndex(), 1);
    EXPECT_EQ(ads::Service::Presented(ads::AdFormat::Interstitial), 0) << "no interstitial on the way";
    EXPECT_NE(out.find(R"("paused":false)"), std::string::npos) << out;
}

TEST_F(MenuScenario, ARunThatNamesTheMenuStaysThereAndTapsReachItsButtons) {
    // Has to come before the run: without it the runner goes on to the level, as in the test
    // above.
    StartLevel::StayInStartScene();
    ASSERT_TRUE(engine->LoadSceneNow("scenes/menu"));
    std::string out;
    // The bare pause in the middle reports the state while the settings panel is open and sound
    // has just been turned off; the two searches below look for exactly that. The closing advance
    // gives the fade after Start time to finish and the level time to load.
    ASSERT_EQ(Run(R"([{"cmd":"tap","path":"MenuUI/MainPanel/Buttons/Settings"},
                      {"cmd":"tap","path":"MenuUI/SettingsPanel/Buttons/Sound"},
                      {"cmd":"pause"},
                      {"cmd":"tap","path":"MenuUI/SettingsPanel/Buttons/Back"},
                      {"cmd":"tap","path":"MenuUI/MainPanel/Buttons/Start"},
                      {"cmd":"advance","seconds":1.2}])",
                  out),
              0)
        << out;
    EXPECT_NE(out.find(R"("open":["SettingsPanel"])"), std::string::npos) << out;
    EXPECT_NE(out.find(R"("masterVolume":0.0)"), std::string::npos) << out;
    EXPECT_EQ(engine->ActiveScene().BuildIndex(), 1);
}

TEST_F(MenuScenario, ThePauseCommandPausesResumesAndRefusesWhereThereIsNoPauseMenu) {
    // The level has a pause menu, so the first run can pause and resume there; the menu scene
    // loaded later has none.
    ASSERT_NO_FATAL_FAILURE(Play());
    std::string out;
    ASSERT_EQ(Run(R"([{"cmd":"pause","on":true},{"cmd":"pause","on":false}])", out), 0) << out;
    // The searched text spans three neighbouring members, so their order in the answer matters as
    // well as their values.
    EXPECT_NE(out.find(R"("paused":true,"timeScale":0.0,"open":["MainMenuUI"])"), std::string::npos) << out;
    EXPECT_NE(out.find(R"("paused":false,"timeScale":1.0,"open":[])"), std::string::npos) << out;
    StartLevel::StayInStartScene();
    ASSERT_TRUE(engine->LoadSceneNow("scenes/menu"));
    ASSERT_EQ(Run(R"([{"cmd":"pause","on":true}])", out), 1) << out;
    EXPECT_NE(out.find("no pause menu in this scene"), std::string::npos) << out;
    // Sent in the menu scene, where a well-formed pause has just given 1; getting 2 shows that the
    // argument is refused before the missing pause menu matters.
    ASSERT_EQ(Run(R"([{"cmd":"pause","on":"yes"}])", out), 2) << out;
}
}  // namespace

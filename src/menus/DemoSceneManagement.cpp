/*
 * Runs the pause menu and its sub-panels, and draws a fading text message. OnCreate resolves the
 * panels once into references, which the later calls test before use. Tick turns the pause keys
 * into Pause, while LateTick records the spawn menu's state for the next frame's Tick. Button
 * messages come in through ReceiveMessage and either switch panels or leave the menu. Game time is
 * shared with other systems, so Tick tells its own stop from theirs by whether a panel is open.
 */
#include "DemoSceneManagement.h"

#include "menus/SliderHandler.h"
#include "platform/ads/AdSdk.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/render/Screen.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Time.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "player/camera/ThirdPersonOrbitCam.h"
#include "spawner/ObjectSpawner.h"

void DemoSceneManagement::VisitFields(FieldVisitor& v) {
    v("cursorTexture", cursorTexture);
    v("headshotHUD", headshotHUD);
    v("message", message);
    v("showMsg", showMsg);
    v("w", w);
    v("h", h);
}

SceneObject* DemoSceneManagement::Panel(const char* path) {
    SceneObject* o = Owner().FindChild(path);
    if (!o) Log::Warning("DemoSceneManagement on \"" + Owner().name + "\": no child \"" + path + "\"");
    return o;
}

void DemoSceneManagement::OnCreate() {
    if (SceneObject* fader = Panel("ScreenHUD/Fader")) fader->SetActive(true);

    style = GuiStyle{};
    style.alignment = TextAnchor::MiddleCenter;
    style.fontSize = 36;
    style.wordWrap = true;
    // Starts transparent, so the first message fades in instead of appearing at once.
    textColor = Color(1, 1, 1, 0);
    // Centred at the top of the screen: with a width of 1280 and w at 550 it starts at x = 365.
    // This is worked out at creation, so changing w or h afterwards does not move it.
    textArea = Rect(static_cast<float>((Screen::Width() - w) / 2), 0, static_cast<float>(w), static_cast<float>(h));

    if (ThirdPersonOrbitCam* cam = SliderHandler::FindCamera()) RestoreSensitivity(*cam);

    mainMenuUI.Reset(Panel("ScreenHUD/MainMenuUI"));
    infoUI.Reset(Panel("ScreenHUD/AboutUI"));
    settingsUI.Reset(Panel("ScreenHUD/SettingsUI"));
    keyboardUI.Reset(Panel("ScreenHUD/KeyboardUI"));
    gamepadUI.Reset(Panel("ScreenHUD/GamepadUI"));
    adjustSensitivityUI.Reset(Panel("ScreenHUD/SensitivityUI"));
}

void DemoSceneManagement::RestoreSensitivity(ThirdPersonOrbitCam& cam) {
    float s = Prefs::GetFloat(SliderHandler::kPrefKey, cam.horizontalAimingSpeed * 10.0f) / 10.0f;
    // The horizontal speed stands for both axes. A stored 7 gives 0.7 to both; when the stored
    // value equals the current horizontal speed, the vertical one keeps its own value.
    if (s != cam.horizontalAimingSpeed) {
        cam.horizontalAimingSpeed = s;
        cam.verticalAimingSpeed = s;
    }
}

bool DemoSceneManagement::SpawnMenuOpen() {
    ObjectSpawner* s = ObjectSpawner::Instance;
    if (!s) return false;
    SceneObject* menu = s->objectSpawnerUIGroup.Get();
    // Checks the whole hierarchy, so a menu under an inactive parent counts as closed.
    return menu && menu->ActiveInHierarchy();
}

void DemoSceneManagement::Tick() {
    // An ad on screen owns it (on a phone the game hears nothing meanwhile):
    // the pause keys wait until it is closed.
    if (ads::Service::Showing().active) return;
    // Game time stopped by something else (the coffee break's countdown)
    // runs again by itself; a pause opened now would be undone under it.
    if (Time::TimeScale() == 0 && !AnyPanelOpen()) return;
    if (Input::GetKeyDown(kPauseKey)) {
        // Escape closes an open spawn menu first; it pauses only when none was open.
        if (spawnMenuWasOpen_) return;
        // The desktop cursor is never hidden by the game, so it is already
        // visible here; on a phone there is none.
        Pause();
    } else if (Input::GetKeyDown(kGamepadPauseKey)) {
        Pause();
    }
}

// The open panel is also what lets Tick accept the keys again while time is stopped; a time scale
// of 0 with no panel open is taken as someone else's stop.
void DemoSceneManagement::Pause() {
    MainMenu();
    Time::SetTimeScale(0.0f);
}

// Tick must use this saved value: if the spawner closed its menu earlier in the same frame, a live
// check would see it closed and pause on the same key press.
void DemoSceneManagement::LateTick() { spawnMenuWasOpen_ = SpawnMenuOpen(); }

void DemoSceneManagement::FocusFirstButton(SceneObject* panel) {
    if (!panel) return;
    SceneObject* buttons = panel->FindChild("Buttons");
    if (!buttons || buttons->ChildCount() == 0) return;
    if (auto* b = buttons->Child(0)->GetComponent<Selectable>()) b->Select();
}

void DemoSceneManagement::MainMenu() {
    if (SceneObject* m = mainMenuUI.Get()) m->SetActive(true);
    FocusFirstButton(mainMenuUI.Get());
    // Closing the others here keeps one panel open at a time, whichever one the user came from.
    for (Ref<SceneObject>* p : {&infoUI, &settingsUI, &keyboardUI, &gamepadUI, &adjustSensitivityUI})
        if (SceneObject* o = p->Get()) o->SetActive(false);
}

void DemoSceneManagement::ShowCustomUI(SceneObject* ui) {
    // Going through MainMenu closes the panel that was open before. The main menu is hidden last,
    // after the new panel has taken the focus, and the time scale is untouched, so the game stays
    // stopped between panels.
    MainMenu();
    if (ui) {
        ui->SetActive(true);
        FocusFirstButton(ui);
    }
    if (SceneObject* m = mainMenuUI.Get()) m->SetActive(false);
}

void DemoSceneManagement::Resume() {
    if (SceneObject* m = mainMenuUI.Get()) m->SetActive(false);
    Time::SetTimeScale(1.0f);
}

void DemoSceneManagement::RestartScene() {
    // Undoes the stop made by Pause before the level is loaded again.
    Time::SetTimeScale(1.0f);
    Engine::Get().ReloadScene();
}

void DemoSceneManagement::ExitGame() {
    Time::SetTimeScale(1.0f);
    Engine::Get().LoadScene(0);
}

bool DemoSceneManagement::AnyPanelOpen() const {
    // Reads each panel's own flag, so an inactive parent does not make an open panel count as
    // closed.
    for (const Ref<SceneObject>* p : {&mainMenuUI, &infoUI, &settingsUI, &keyboardUI, &gamepadUI, &adjustSensitivityUI})
        if (SceneObject* o = p->Get(); o && o->ActiveSelf()) return true;
    return false;
}

void DemoSceneManagement::HeadShotCallback() {
    const Template* t = headshotHUD.Get();
    // Looked up on each hit and without Panel's warning: if this child or the template is missing,
    // no notice appears.
    SceneObject* parent = Owner().FindChild("ScreenHUD/InfoHUD");
    if (!t || !parent) return;
    Instantiate(t, &parent->GetTransform());
}

bool DemoSceneManagement::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    if (name == "HeadShotCallback") HeadShotCallback();
    else if (name == "MainMenu") MainMenu();
    else if (name == "ShowCustomUI") {
        // An argument of another type ends up as a null panel, which ShowCustomUI accepts.
        SceneObject* const* ui = arg.As<SceneObject*>();
        ShowCustomUI(ui ? *ui : nullptr);
    } else if (name == "Resume") Resume();
    else if (name == "RestartScene") RestartScene();
    else if (name == "ExitGame") ExitGame();
    else return Component::ReceiveMessage(name, arg);
    return true;
}

void DemoSceneManagement::OnGui(Gui& gui) {
    // Called once a frame, this moves the opacity by 0.5 per second, so a full fade takes about
    // two seconds.
    const float step = Time::DeltaTime() * 0.5f;
    if (showMsg) {
        if (textColor.a <= 1) textColor.a += step;
    } else if (textColor.a > 0) {
        textColor.a -= step;
    }
    if (message.empty()) return;
    // The colour goes into a copy, so the stored style is not changed by the fade.
    GuiStyle s = style;
    s.color = textColor;
    gui.Label(textArea, message, s);
}

#pragma once
// The level's menu controller, on the object tagged "GameController". At
// creation it restores the stored camera sensitivity ("aimingSpeed", ten
// times the orbit camera's aiming speed) and finds its panels, children of
// its own object:
//   ScreenHUD/MainMenuUI      the pause menu         mainMenuUI
//   ScreenHUD/AboutUI         about the game         infoUI
//   ScreenHUD/SettingsUI      settings               settingsUI
//   ScreenHUD/KeyboardUI      keyboard controls      keyboardUI
//   ScreenHUD/GamepadUI       gamepad controls       gamepadUI
//   ScreenHUD/SensitivityUI   camera sensitivity     adjustSensitivityUI
//   ScreenHUD/Fader           activated at creation
//   ScreenHUD/InfoHUD         parent of the head-shot notices
// Each panel opened as a menu holds a child "Buttons" whose first child's
// button gets the input focus when it opens. Missing panels are authoring
// faults: a warning names each path at creation and the calls skip them.
//
// The pause key ("escape", or "joystick button 7" on a gamepad) opens the
// pause menu and stops game time (time scale 0); pressing it again only
// re-opens the menu. Resume() closes it and runs time again. While the
// spawn menu is open, escape belongs to it (it closes the spawn menu) and
// does not pause: the spawn menu's state at the end of the previous frame
// decides, so the order in which the two read the key does not matter.
// While an ad is on screen the pause keys do nothing (the ad owns the
// screen, as it does on a phone), nor while game time is stopped by
// something else (the coffee break's countdown, which starts it again by
// itself).
//
// "HeadShotCallback" (sent by an NPC body hit in the head) adds a copy of
// `headshotHUD` under ScreenHUD/InfoHUD; it fades out by itself.
#include <string>

#include "platform/math/Math.h"
#include "platform/render/Texture.h"
#include "platform/scene/Asset.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/scene/Template.h"
#include "platform/ui/Gui.h"

class DemoSceneManagement : public Component {
public:
    static constexpr const char* kPauseKey = "escape";
    static constexpr const char* kGamepadPauseKey = "joystick button 7";

    AssetRef<Texture> cursorTexture;  // authored, not used by any operation
    AssetRef<Template> headshotHUD;
    std::string message;
    bool showMsg = false;
    int w = 550, h = 100;
    Rect textArea;
    GuiStyle style;
    Color textColor;
    Ref<SceneObject> mainMenuUI, infoUI, settingsUI, keyboardUI, gamepadUI, adjustSensitivityUI;

    void HeadShotCallback();
    // What the pause key does: the pause menu opens and game time stops.
    void Pause();
    void MainMenu();
    void ShowCustomUI(SceneObject* ui);
    void Resume();
    void RestartScene();
    void ExitGame();

    // True while any of the panels is open (game time stays stopped until Resume).
    bool AnyPanelOpen() const;
    // The stored sensitivity into a camera's aiming speeds (speed = stored / 10;
    // a missing key leaves the camera as it is).
    static void RestoreSensitivity(class ThirdPersonOrbitCam& cam);
    // The spawn menu of the level's spawner is open.
    static bool SpawnMenuOpen();

    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override;
    void OnGui(Gui& gui) override;
    void VisitFields(FieldVisitor& v) override;

protected:
    void OnCreate() override;
    void Tick() override;
    void LateTick() override;

private:
    SceneObject* Panel(const char* path);
    static void FocusFirstButton(SceneObject* panel);
    bool spawnMenuWasOpen_ = false;
};

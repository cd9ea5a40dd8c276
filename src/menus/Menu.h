#pragma once
// The main menu: the start button fades the screen to black over a second
// (sceneFade), then shows an interstitial (at most one per 120 s of game
// time, as the ad manager allows) and loads the level, build index 1. The
// quit button ends the app. While the menu scene runs the screen is kept
// from dimming or locking.
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

class FadeUI;

class Menu : public Component {
public:
    static constexpr int kLevelBuildIndex = 1;

    Ref<FadeUI> sceneFade;

    void StartNewGame();
    void NewGame();
    void ExitGame();
    // Scripted runs: loads the level at once, without the fade and the
    // interstitial (the scenario runner goes past the menu this way).
    void SkipToLevel();

    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override;
    void VisitFields(FieldVisitor& v) override;

protected:
    void OnCreate() override;
};

/*
 * Carries out the menu's named messages: a new game is split into StartNewGame, which begins the
 * fade, and NewGame, which runs a second later.
 */
#include "Menu.h"

#include "menus/FadeUI.h"
#include "platform/app/App.h"
#include "platform/scene/Engine.h"
#include "services/AdsManager.h"

void Menu::OnCreate() { App::SetKeepScreenAwake(true); }

void Menu::StartNewGame() {
    if (FadeUI* f = sceneFade.Get()) f->StartAlphaAnim(1, 1);
    // The delay matches the one-second fade, so the level loads once the screen is black; without
    // a fader the wait stays the same.
    Invoke("NewGame", 1);
}

void Menu::NewGame() {
    AdsManager::ShowInterstitial();
    Engine::Get().LoadScene(kLevelBuildIndex);
}

void Menu::ExitGame() { App::Quit(); }

void Menu::SkipToLevel() { Engine::Get().LoadScene(kLevelBuildIndex); }

bool Menu::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    if (name == "StartNewGame") StartNewGame();
    else if (name == "NewGame") NewGame();
    else if (name == "ExitGame") ExitGame();
    else return Component::ReceiveMessage(name, arg);
    return true;
}

void Menu::VisitFields(FieldVisitor& v) {
    v("sceneFade", sceneFade);
}

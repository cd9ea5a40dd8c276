/*
 * Runs one endless routine that waits, asks AdsManager whether an interstitial is ready, and
 * counts down on the pause UI before requesting it.
 */
#include "CoffeBreakAd.h"

#include "AdsManager.h"
#include "platform/ui/Label.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Time.h"

void CoffeBreakAd::OnStart() { StartRoutine(Breaks()); }

void CoffeBreakAd::ShowText(const std::string& text) {
    countdownText = text;
    if (SceneObject* o = countdownTextObject.Get())
        if (auto* label = o->GetComponent<Label>()) label->SetText(text);
}

Routine CoffeBreakAd::Breaks() {
    for (;;) {
        co_await Seconds(adDelay);
        // A refused try waits a whole adDelay again: with 90, an ad at 90 s blocks the try at 180
        // s, and the next can come at 270 s.
        if (!AdsManager::InterstitialIsPrepared()) continue;
        if (SceneObject* ui = pauseUI.Get()) ui->SetActive(true);
        Time::SetTimeScale(0.0f);
        for (int countdown = 3; countdown > 0; --countdown) {
            ShowText("Coffee break in " + std::to_string(countdown));
            // Real time: the world is frozen while the countdown runs.
            co_await RealSeconds(1.0f);
        }
        if (SceneObject* ui = pauseUI.Get()) ui->SetActive(false);
        // Game time must run again, or the next wait of the loop would not end.
        Time::SetTimeScale(1.0f);
        AdsManager::ShowInterstitial();
    }
}

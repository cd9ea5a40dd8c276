/*
 * Keeps one ad manager alive across scene loads, spaces out interstitials and hands a reward to
 * the callback stored last. The static calls reach the ads through instance and do nothing while
 * it is null. A routine started in OnCreate runs timerForAd down, and both the readiness test and
 * the show call read it.
 */
#include "AdsManager.h"

#include "platform/analytics/AnalyticsSdk.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Template.h"
#include "platform/scene/Time.h"

AdsManager* AdsManager::instance = nullptr;

void AdsManager::OnCreate() {
    // A second manager removes its whole object before it starts the routine or loads an ad.
    if (instance && instance->IsAlive()) {
        Destroy(&Owner());
        return;
    }
    DontDestroyOnLoad(&Owner());
    instance = this;
    StartRoutine(InterstitialWait());
    interstitial->Load();
    rewardedVideo->Load();
    rewardedVideo->onReward.push_back([this] { OnRewardedVideo(); });
    rewardedVideo->onImpression.push_back([this](const ads::AdMetaData& m) { OnAdImpression(m); });
    interstitial->onImpression.push_back([this](const ads::AdMetaData& m) { OnAdImpression(m); });
}

void AdsManager::OnDestroy() {
    // A rejected duplicate is destroyed too and must not clear the survivor's pointer.
    if (instance == this) instance = nullptr;
}

Routine AdsManager::InterstitialWait() {
    for (;;) {
        co_await NextPhysicsStep();
        if (timerForAd > 0) timerForAd -= Time::FixedDeltaTime();
    }
}

bool AdsManager::InterstitialIsPrepared() {
    if (!instance) return false;
    return instance->timerForAd <= 0 && instance->interstitial->IsReady();
}

void AdsManager::ShowInterstitial() {
    if (!instance || instance->timerForAd > 0) return;
    instance->timerForAd = 120;
    instance->interstitial->Present();
}

void AdsManager::ShowRewarded(std::function<void()> action) {
    if (!instance) return;
    instance->rewardedAction = std::move(action);
    instance->rewardedVideo->Present();
}

void AdsManager::OnRewardedVideo() {
    if (!rewardedAction) return;
    // Moved out and cleared before the call, so the action may request another rewarded ad without
    // losing its new callback, and a repeated reward finds nothing to run.
    auto action = std::move(rewardedAction);
    rewardedAction = nullptr;
    action();
}

// The price is per thousand impressions, so a cpm of 5 gives a Value of 5 / 1000 * 0.9 = 0.0045.
void AdsManager::OnAdImpression(const ads::AdMetaData& m) {
    lastRevenue = std::make_unique<AdRevenueEvent>("HouseMediation", m.adFormat, m.networkName, "USD", m.priceAccuracy,
                                                   m.cpm / 1000.0 * 0.9);
    // The parameter list is assembled as the analytics service names them; no
    // revenue report is sent.
    std::vector<analytics::Parameter> parameters = {
        analytics::Parameter::String(analytics::kParameterAdPlatform, lastRevenue->Platform),
        analytics::Parameter::String(analytics::kParameterAdFormat, lastRevenue->Format),
        analytics::Parameter::String(analytics::kParameterAdSource, lastRevenue->Network),
        analytics::Parameter::String(analytics::kParameterCurrency, lastRevenue->Currency),
        analytics::Parameter::Number(analytics::kParameterValue, lastRevenue->Value),
    };
    (void)parameters;
}

#pragma once
// The single gateway between the game and the ad service: one interstitial
// and one rewarded ad loaded at start, at most one interstitial per 120
// seconds of game time, and the reward callback of the last rewarded request.
#include <functional>
#include <memory>
#include <string>

#include "platform/ads/AdSdk.h"
#include "platform/scene/Component.h"

class AdsManager : public Component {
public:
    struct AdRevenueEvent {
        std::string Platform, Format, Network, Currency, PriceAccuracy;
        double Value = 0;
        AdRevenueEvent(std::string platform, std::string format, std::string network, std::string currency,
                       std::string priceAccuracy, double value)
            : Platform(std::move(platform)), Format(std::move(format)), Network(std::move(network)),
              Currency(std::move(currency)), PriceAccuracy(std::move(priceAccuracy)), Value(value) {}
    };

    static AdsManager* instance;

    // The service's ad objects; the manager owns them.
    std::unique_ptr<ads::InterstitialAd> interstitial = std::make_unique<ads::InterstitialAd>();
    std::unique_ptr<ads::BannerAd> topBanner = std::make_unique<ads::BannerAd>();
    std::unique_ptr<ads::RewardedAd> rewardedVideo = std::make_unique<ads::RewardedAd>();
    float timerForAd = 0;
    std::function<void()> rewardedAction;

    static bool InterstitialIsPrepared();
    static void ShowInterstitial();
    static void ShowRewarded(std::function<void()> _rewardedAction);
    static void ShowBanner() {}
    static void HideBanner() {}
    void OnRewardedVideo();
    void OnAdImpression(const ads::AdMetaData& adMetaData);
    // The record and parameters the last impression produced (nothing is sent).
    std::unique_ptr<AdRevenueEvent> lastRevenue;

    void OnCreate() override;
    void OnDestroy() override;

private:
    Routine InterstitialWait();
};

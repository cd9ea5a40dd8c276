#include "support/GameFixture.h"
#include "platform/ads/AdSdk.h"
#include "platform/ads/AdsModule.h"
#include "services/AdsManager.h"
#include "services/CoffeBreakAd.h"

namespace {
class Ads : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Set before the manager exists, so that its first loads already use the short delay and
        // the 0.2 s below is enough.
        ads::Service::Config().loadDelay = 0.1f;
        engine->AddModule(std::make_unique<AdsModule>());
        manager = engine->CreateObject("Ads")->AddComponent<AdsManager>();
        engine->Advance(0.2f);  // both ads loaded
    }
    AdsManager* manager = nullptr;
};

TEST_F(Ads, OneInstanceSurvivesSceneChanges) {
    EXPECT_EQ(AdsManager::instance, manager);
    // The Ref turns false once its object is destroyed, which makes it fit to ask about an object
    // that may be gone.
    Ref<SceneObject> second(engine->CreateObject("Ads2"));
    second->AddComponent<AdsManager>();
    engine->Frame(1.0f / 60.0f);
    EXPECT_FALSE(second);  // later managers remove themselves
    engine->ResetScene("next");
    EXPECT_EQ(AdsManager::instance, manager);
    EXPECT_TRUE(manager->IsAlive());
}

TEST_F(Ads, InterstitialGateRunsOnGameTimeOnly) {
    EXPECT_TRUE(AdsManager::InterstitialIsPrepared());
    AdsManager::ShowInterstitial();
    EXPECT_EQ(ads::Service::Presented(ads::AdFormat::Interstitial), 1);
    // The timer starts at 120 when the ad is shown, so about 114 s are left here.
    engine->Advance(6.0f);  // the ad plays and the next one loads
    EXPECT_FALSE(AdsManager::InterstitialIsPrepared());
    AdsManager::ShowInterstitial();
    EXPECT_EQ(ads::Service::Presented(ads::AdFormat::Interstitial), 1);  // within 120 s: nothing

    engine->SetTimeScale(0.0f);
    // 800 frames of a quarter second pass with time scale 0, and the timer stays near 114. The 115
    // s of running time afterwards are just enough to bring it to zero.
    engine->Advance(200.0f, 0.25f);  // frozen world: the interval stands still
    EXPECT_GT(manager->timerForAd, 100.0f);
    engine->SetTimeScale(1.0f);
    engine->Advance(115.0f, 0.1f);
    EXPECT_TRUE(AdsManager::InterstitialIsPrepared());
    AdsManager::ShowInterstitial();
    EXPECT_EQ(ads::Service::Presented(ads::AdFormat::Interstitial), 2);
}

TEST_F(Ads, RewardIsPaidOnceToTheLastCallbackAndOnlyWhenWatched) {
    int first = 0, second = 0;
    AdsManager::ShowRewarded([&] { ++first; });
    AdsManager::ShowRewarded([&] { ++second; });  // replaces the first before any payout
    engine->Advance(6.0f);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    // The callback is cleared when it has been paid, so a second reward finds nothing to call.
    manager->OnRewardedVideo();  // a stray reward with nothing pending
    EXPECT_EQ(second, 1);

    ads::Service::Config().watch = ads::Settings::Watch::Skip;
    int third = 0;
    AdsManager::ShowRewarded([&] { ++third; });
    engine->Advance(6.0f);
    EXPECT_EQ(third, 0);  // closed early: no reward, callback stays pending
    EXPECT_TRUE(static_cast<bool>(manager->rewardedAction));
}

TEST_F(Ads, NoFillMeansNothingIsShown) {
    // The ad loaded in SetUp is not affected; the setting first bites on the reload after it.
    ads::Service::Config().fill = false;
    AdsManager::ShowInterstitial();  // the loaded one shows
    engine->Advance(6.0f);
    // Opens the time gate by hand, so that the missing ad is the one reason left for the answer
    // below.
    manager->timerForAd = 0;
    EXPECT_FALSE(AdsManager::InterstitialIsPrepared());  // the reload never filled
    AdsManager::ShowInterstitial();
    EXPECT_EQ(ads::Service::Presented(ads::AdFormat::Interstitial), 1);
    EXPECT_GT(manager->timerForAd, 119.0f);  // the interval starts all the same
}

TEST_F(Ads, ImpressionsReportRevenueAtNinetyPercentOfCpm) {
    ads::Service::Config().cpm = 4.0;
    AdsManager::ShowInterstitial();
    ASSERT_NE(manager->lastRevenue, nullptr);
    EXPECT_EQ(manager->lastRevenue->Currency, "USD");
    EXPECT_EQ(manager->lastRevenue->Format, "INTERSTITIAL");
    // CPM is the price of a thousand impressions: 4 / 1000 * 0.9 = 0.0036 for this one.
    EXPECT_DOUBLE_EQ(manager->lastRevenue->Value, 4.0 / 1000.0 * 0.9);
}

TEST_F(Ads, CoffeeBreakCountsDownInRealTimeWithTheWorldFrozen) {
    auto* pause = engine->CreateObject("PauseUI");
    pause->SetActive(false);
    auto* coffee = engine->CreateObject("Coffee")->AddComponent<CoffeBreakAd>();
    coffee->adDelay = 10;
    coffee->pauseUI = pause;
    engine->Advance(10.1f);
    EXPECT_TRUE(pause->ActiveSelf());
    // From here game time stands still, so the countdown can only go on by real time. It drops by
    // one a second, and the third second closes the pause, restores the scale and shows the ad.
    EXPECT_EQ(engine->TimeScale(), 0.0f);
    EXPECT_EQ(coffee->countdownText, "Coffee break in 3");
    engine->Advance(1.0f);
    EXPECT_EQ(coffee->countdownText, "Coffee break in 2");
    engine->Advance(1.0f);
    EXPECT_EQ(coffee->countdownText, "Coffee break in 1");
    EXPECT_EQ(ads::Service::Presented(ads::AdFormat::Interstitial), 0);
    engine->Advance(1.0f);
    EXPECT_FALSE(pause->ActiveSelf());
    EXPECT_EQ(engine->TimeScale(), 1.0f);
    EXPECT_EQ(ads::Service::Presented(ads::AdFormat::Interstitial), 1);
    // The next attempt 10 s later finds the 120-second gate closed: no break.
    engine->Advance(12.0f);
    EXPECT_FALSE(pause->ActiveSelf());
}
}  // namespace

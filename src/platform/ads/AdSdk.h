#pragma once
// The ad mediation service stand-in: interstitial, rewarded and banner ad
// objects with load, ready and present, and reward and impression events.
// Presenting shows a full-screen ad panel (drawn by AdsModule) with a
// countdown and a close button. A rewarded ad pays its reward only when
// watched to the end. Fill, delays and failures are settings, so tests can
// simulate no-fill and closing early. Everything runs on the main thread:
// the service advances by the engine's unscaled frame times (AdsModule), the
// game's own clock, never the wall clock: measured frame by frame in a
// windowed run, stepped in headless and scripted runs and read back from the
// recording in a replay, so ads load, play and close on the same frames
// every time. A paused game (time scale 0) still counts down its ad.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ads {

struct Settings {
    bool fill = true;             // false: loads never complete (no fill)
    float loadDelay = 0.5f;       // unscaled seconds from Load to ready
    float adLength = 5.0f;        // unscaled seconds an ad plays
    // How the viewer behaves: watch to the end, or close as soon as allowed.
    enum class Watch { Complete, Skip } watch = Watch::Complete;
    float skipAfter = 1.0f;       // with Watch::Skip, unscaled seconds before closing
    bool autoClose = true;        // headless and tests: close by itself when done
    bool autoReload = true;       // load the next ad when one closes
    double cpm = 2.5;             // reported in impressions
    std::string network = "HouseAds";
};

enum class AdFormat { Interstitial, Rewarded, Banner };
const char* AdFormatName(AdFormat f);

struct AdMetaData {
    AdFormat format = AdFormat::Interstitial;
    std::string adFormat;       // "INTERSTITIAL", "REWARDED", "BANNER"
    std::string networkName;
    std::string priceAccuracy;  // "PRECISE", "PUBLISHER_DEFINED", "ESTIMATED", "UNDISCLOSED"
    double cpm = 0;
};

class AdObject {
public:
    explicit AdObject(AdFormat format) : format_(format) {}
    virtual ~AdObject();
    AdObject(const AdObject&) = delete;
    AdObject& operator=(const AdObject&) = delete;
    AdFormat Format() const { return format_; }
    void Load();
    bool IsReady() const { return ready_; }
    bool IsLoading() const { return loading_; }
    // Shows the ad when it is ready; otherwise nothing happens.
    void Present();
    std::vector<std::function<void(const AdMetaData&)>> onImpression;

protected:
    friend class Service;
    AdFormat format_;
    bool loading_ = false, ready_ = false;
    double readyAt = 0;
};

class InterstitialAd final : public AdObject {
public:
    InterstitialAd() : AdObject(AdFormat::Interstitial) {}
};

class RewardedAd final : public AdObject {
public:
    RewardedAd() : AdObject(AdFormat::Rewarded) {}
    std::vector<std::function<void()>> onReward;
};

class BannerAd final : public AdObject {
public:
    BannerAd() : AdObject(AdFormat::Banner) {}
};

// What is on screen right now.
struct Presentation {
    bool active = false;
    AdFormat format = AdFormat::Interstitial;
    float elapsed = 0;   // unscaled seconds shown
    float length = 0;
    bool closeAllowed() const { return format != AdFormat::Rewarded || elapsed >= length; }
};

class Service {
public:
    static Settings& Config();
    // Settings, the presentation and the counts back to start-up values;
    // ResetProcessState() calls it (tests call that rather than this).
    static void ResetForTests();
    // Advances loads and the presentation by unscaled seconds of the game's clock.
    static void Advance(float realSeconds);
    static const Presentation& Showing();
    // The viewer taps the close button. A rewarded ad closed before its end pays nothing.
    static void Close();
    // Counts, for tests and the scenario runner.
    static int Presented(AdFormat f);
    static int Rewards();

    // Internal.
    static void Register(AdObject* ad);
    static void Unregister(AdObject* ad);
    static void Begin(AdObject& ad);
    static double Now();
};

}  // namespace ads

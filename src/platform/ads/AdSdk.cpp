/*
 * Simulates an ad service on its own clock, with one shared state behind S() and one ad showing at
 * a time. Load marks an ad as loading, Advance makes it ready once its time has come, Present
 * hands it to Begin, and Advance or Close ends the showing through Finish. The clock moves forward
 * only in Advance, so loads and showings make no progress unless it is called regularly.
 */
#include "AdSdk.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/scene/ProcessState.h"

namespace ads {
namespace {
// The ad pointers are not owned: AdObject's destructor takes its own out through Unregister.
struct State {
    Settings settings;
    double now = 0;
    std::vector<AdObject*> ads;
    Presentation showing;
    AdObject* current = nullptr;
    int presented[3] = {0, 0, 0};
    int rewards = 0;
};
State& S() {
    static State s;
    static const bool reset = ProcessState::AddReset("ads.service", [] { Service::ResetForTests(); });
    (void)reset;
    return s;
}

void Finish(bool watchedToEnd) {
    State& s = S();
    AdObject* ad = s.current;
    // Cleared before the listeners run, so that a reward listener can present another ready ad at
    // once.
    s.showing = {};
    s.current = nullptr;
    if (!ad) return;
    if (auto* r = dynamic_cast<RewardedAd*>(ad); r && watchedToEnd) {
        ++s.rewards;
        auto listeners = r->onReward;
        for (auto& l : listeners) l();
    }
    if (s.settings.autoReload) ad->Load();
}
}  // namespace

const char* AdFormatName(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial: return "INTERSTITIAL";
        case AdFormat::Rewarded: return "REWARDED";
        case AdFormat::Banner: return "BANNER";
    }
    return "";
}

AdObject::~AdObject() { Service::Unregister(this); }

void AdObject::Load() {
    if (ready_ || loading_) return;
    loading_ = true;
    readyAt = Service::Now() + S().settings.loadDelay;
    Service::Register(this);
}

void AdObject::Present() {
    if (!ready_ || S().showing.active) return;
    Service::Begin(*this);
}

Settings& Service::Config() { return S().settings; }

void Service::ResetForTests() {
    State& s = S();
    s.settings = {};
    s.showing = {};
    s.current = nullptr;
    s.presented[0] = s.presented[1] = s.presented[2] = 0;
    s.rewards = 0;
    // The clock starts again at 0, as in a fresh process: a load due in half
    // a second must come due on the same frame in every run, and adding
    // frame times to a larger clock rounds differently. Loads still under
    // way keep the time they have left.
    for (AdObject* ad : s.ads) ad->readyAt -= s.now;
    // Must follow the shift above, which needs the old time: at 10 s, a load due at 10.5 becomes
    // due at 0.5.
    s.now = 0;
}

double Service::Now() { return S().now; }

void Service::Register(AdObject* ad) {
    auto& v = S().ads;
    if (std::find(v.begin(), v.end(), ad) == v.end()) v.push_back(ad);
}

void Service::Unregister(AdObject* ad) {
    State& s = S();
    s.ads.erase(std::remove(s.ads.begin(), s.ads.end(), ad), s.ads.end());
    // Destroying the ad on show ends the showing without reward or reload.
    if (s.current == ad) {
        s.current = nullptr;
        s.showing = {};
    }
}

void Service::Begin(AdObject& ad) {
    State& s = S();
    ad.ready_ = false;
    s.current = &ad;
    s.showing.active = true;
    s.showing.format = ad.format_;
    s.showing.elapsed = 0;
    s.showing.length = s.settings.adLength;
    ++s.presented[static_cast<int>(ad.format_)];
    AdMetaData meta;
    meta.format = ad.format_;
    meta.adFormat = AdFormatName(ad.format_);
    meta.networkName = s.settings.network;
    meta.priceAccuracy = "ESTIMATED";
    meta.cpm = s.settings.cpm;
    auto listeners = ad.onImpression;
    for (auto& l : listeners) l(meta);
}

void Service::Advance(float dt) {
    State& s = S();
    s.now += dt;
    for (AdObject* ad : std::vector<AdObject*>(s.ads)) {
        // While fill is off a load stays pending; it completes in the first Advance that finds
        // fill on and the due time reached.
        if (ad->loading_ && s.settings.fill && s.now >= ad->readyAt) {
            ad->loading_ = false;
            ad->ready_ = true;
        }
    }
    if (s.showing.active) {
        s.showing.elapsed += dt;
        bool skip = s.settings.watch == Settings::Watch::Skip;
        // Skipping is tested first: with length 30 and skipAfter 5 the ad closes at 5 without
        // reward. Without autoClose, Advance leaves it up for Close to end.
        if (skip && s.settings.autoClose && s.showing.elapsed >= s.settings.skipAfter) {
            Finish(false);
        } else if (s.showing.elapsed >= s.showing.length && s.settings.autoClose) {
            Finish(true);
        }
    }
}

const Presentation& Service::Showing() { return S().showing; }

void Service::Close() {
    State& s = S();
    if (!s.showing.active) return;
    // Closing a rewarded ad at 12 of 30 seconds earns nothing; at 30 the reward is paid.
    Finish(s.showing.elapsed >= s.showing.length);
}

int Service::Presented(AdFormat f) { return S().presented[static_cast<int>(f)]; }
int Service::Rewards() { return S().rewards; }

}  // namespace ads

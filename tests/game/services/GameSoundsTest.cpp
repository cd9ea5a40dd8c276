// The game's synthesised sounds: every clip is a real, clean, deterministic
// sound, and each has the envelope and spectrum of what it stands for.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "platform/audio/AudioFixture.h"
#include "platform/audio/SoundAnalysis.h"
#include "platform/audio/SoundBank.h"
#include "services/GameSounds.h"

namespace {
using namespace audio_test;

// Synthesises a clip once and keeps it. The returned reference stays good while other names are
// added, because a std::map does not move its elements; the pistol's check relies on this when it
// asks for the rifle. An unknown name gives an empty vector, which is cached as well.
const std::vector<float>& Samples(const std::string& name) {
    RegisterGameSounds();
    static std::map<std::string, std::vector<float>> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        auto clip = SoundBank::Synthesize(name);
        it = cache.emplace(name, clip ? clip->Samples() : std::vector<float>{}).first;
    }
    return it->second;
}

std::vector<float> Slice(const std::vector<float>& s, float from, float to) {
    // Seconds become sample indexes at 48000 a second, so 0.05 to 0.25 s is 2400 to 12000. Both
    // ends are cut to the clip's length: a range past the end comes back shorter or empty. The
    // range must not be negative or reversed.
    size_t a = std::min(s.size(), static_cast<size_t>(from * 48000)), b = std::min(s.size(), static_cast<size_t>(to * 48000));
    return {s.begin() + a, s.begin() + b};
}

// Separate strikes: 2 ms windows that jump well above the 20 ms before
// them, at least 15 ms apart.
int CountOnsets(const std::vector<float>& s) {
    // 96 samples are 2 ms at 48 kHz. The clip must hold at least one such window, because the
    // loudest one is read below; a shorter rest at the end is dropped.
    const long w = 96;
    std::vector<float> env;
    for (long i = 0; i + w <= static_cast<long>(s.size()); i += w) env.push_back(WindowRms(s, i, i + w));
    float top = *std::max_element(env.begin(), env.end());
    int count = 0;
    // Far enough back for a strike in the very first window to pass the spacing test.
    long last = -100;
    for (long i = 0; i < static_cast<long>(env.size()); ++i) {
        float before = 0;
        // The sum is divided by ten even when fewer windows come before, so near the start the
        // average is low and a sound that begins loud counts as a strike.
        for (long j = std::max(0L, i - 10); j < i; ++j) before += env[j] / 10.0f;
        // Eight windows are 16 ms. With a loudest window of 0.3 and an average of 0.02 before it,
        // a window must exceed 0.05, since 2.5 times the average is then more than the tenth of
        // 0.3. The first condition keeps faint noise after silence from counting.
        if (env[i] > 0.1f * top && env[i] > 2.5f * before && i - last >= 8) {
            ++count;
            last = i;
        }
    }
    return count;
}

// The strongest frequency between lo and hi Hz, in steps of 2 Hz.
float DominantFrequency(const std::vector<float>& s, float lo, float hi) {
    // Starting below any amplitude makes the first frequency win at once, so even silence gives a
    // result, namely lo. On a tie the lower frequency stays.
    float best = lo, bestAmp = -1;
    for (float f = lo; f <= hi; f += 2.0f)
        if (float a = ToneAmplitude(s, f); a > bestAmp) bestAmp = a, best = f;
    return best;
}

TEST(GameSounds, EverySoundIsARealCleanDeterministicClip) {
    RegisterGameSounds();
    ASSERT_GE(SoundBank::Names().size(), 25u);
    for (const std::string& name : SoundBank::Names()) {
        // Adds the clip's name to each failure message, as one loop covers the whole bank.
        SCOPED_TRACE(name);
        auto clip = SoundBank::Synthesize(name);
        // Stops the test on a missing clip, since the lines below dereference it.
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->Id(), "builtin/sound/" + name);
        EXPECT_EQ(clip->Channels(), 1);
        SoundProfile p = AnalyseSound(clip->Samples());
        EXPECT_GE(p.seconds, 0.04f);
        EXPECT_GT(p.rms, 0.02f) << "it has real energy";
        EXPECT_GT(p.peak, 0.3f);
        EXPECT_LE(p.peak, 0.96f) << "headroom below full scale";
        // It starts and ends at rest: no click at the clip's edges.
        EXPECT_LT(std::fabs(clip->Samples().front()), 0.01f);
        EXPECT_LT(std::fabs(clip->Samples().back()), 0.01f);
        // Synthesised a second time and compared sample for sample, without the cache above, which
        // would only compare a clip with itself.
        EXPECT_EQ(SoundBank::Synthesize(name)->Samples(), clip->Samples()) << "fixed seeds";
    }
}

// What each sound must be like. The numbers come from looking at the
// spectrograms and measurements of the tool that dumps the bank.
TEST(GameSounds, EachSoundHasItsCharacter) {
    RegisterGameSounds();
    using Check = std::function<void(const std::vector<float>&, const SoundProfile&)>;
    // Each entry pairs a name with a check that gets the samples and their measured profile.
    // Limits that involve timing inside the clip use slices of the samples; the others read the
    // profile.
    const std::vector<std::pair<std::string, Check>> cases = {
        {"explosion",
         [](auto& s, auto& p) {
             EXPECT_GT(p.low, 0.8f) << "a deep boom";
             EXPECT_GE(p.seconds, 2.0f);
             EXPECT_LT(p.attackSeconds, 0.05f);
             EXPECT_GT(p.decay40Seconds, 0.8f) << "with a rumbling tail";
             EXPECT_GT(CountOnsets(Slice(s, 0.1f, 2.0f)), 0) << "and debris crackling after the blast";
         }},
        {"pistol",
         [](auto&, auto& p) {
             SoundProfile rifle = AnalyseSound(Samples("rifle"));
             EXPECT_LT(p.attackSeconds, 0.01f);
             EXPECT_LT(p.decay20Seconds, 0.15f) << "a short crack";
             // Relative to the rifle and not a fixed figure: if the rifle's centroid were 1000 Hz,
             // the pistol's would have to be above 1300. Retuning the rifle can therefore fail
             // this case.
             EXPECT_GT(p.centroidHz, 1.3f * rifle.centroidHz) << "brighter than the rifle";
             EXPECT_LT(p.decay40Seconds, rifle.decay40Seconds);
         }},
        {"rifle",
         [](auto&, auto& p) {
             EXPECT_LT(p.attackSeconds, 0.01f);
             EXPECT_GT(p.low, 0.6f) << "a boom";
             EXPECT_GT(p.decay40Seconds, 0.3f);
         }},
        {"shotgun", [](auto&, auto& p) { EXPECT_GT(p.low, 0.6f); EXPECT_GT(p.decay40Seconds, 0.3f); }},
        {"rocket_launch",
         [](auto& s, auto& p) {
             EXPECT_LT(p.attackSeconds, 0.02f) << "ignition first";
             EXPECT_GT(p.decay20Seconds, 0.5f) << "then a long whoosh";
             // Attack and decay alone do not show that the middle of the sound is filled, so its
             // level is measured directly.
             EXPECT_GT(Rms(Slice(s, 0.3f, 0.6f)), 0.05f);
         }},
        {"impact",
         [](auto&, auto& p) {
             EXPECT_GT(p.low, 0.9f);
             EXPECT_LT(p.decay20Seconds, 0.2f);
         }},
        {"punch",
         [](auto&, auto& p) {
             EXPECT_GT(p.low, 0.6f);
             EXPECT_LT(p.decay20Seconds, 0.2f);
         }},
        {"blood_splat",
         [](auto& s, auto& p) {
             EXPECT_GE(CountOnsets(s), 3) << "a splat and droplets";
             EXPECT_GT(p.lowMid + p.highMid, 0.8f);
         }},
        {"reload",
         [](auto& s, auto& p) {
             EXPECT_GE(CountOnsets(s), 3) << "separate mechanical clicks";
             // Compares the slide's 80 ms with an equally long stretch before it, so the overall
             // volume does not matter. Moving the slide in the clip means moving these times.
             EXPECT_GT(Rms(Slice(s, 0.85f, 0.93f)), 4.0f * Rms(Slice(s, 0.7f, 0.78f))) << "the slide between them";
             EXPECT_GT(p.attackSeconds, 0.5f) << "the slide's release is the loudest, at the end";
             EXPECT_GT(p.highMid + p.high, 0.5f);
         }},
        {"empty_click",
         [](auto&, auto& p) {
             EXPECT_LT(p.seconds, 0.08f);
             EXPECT_GT(p.centroidHz, 3000.0f);
         }},
        {"button",
         [](auto&, auto& p) {
             EXPECT_LT(p.seconds, 0.08f);
             EXPECT_GT(p.centroidHz, 1000.0f);
             EXPECT_LT(p.decay20Seconds, 0.04f);
         }},
        {"select_weapon", [](auto& s, auto& p) { EXPECT_LT(p.seconds, 0.2f); EXPECT_GE(CountOnsets(s), 2); }},
        {"pickup", [](auto& s, auto&) { EXPECT_GE(CountOnsets(s), 2); }},
        {"drop",
         [](auto& s, auto& p) {
             EXPECT_GE(CountOnsets(s), 3) << "it bounces";
             EXPECT_LT(p.attackSeconds, 0.02f);
         }},
        {"ui_confirm",
         [](auto& s, auto&) {
             // The 20 ms between the slices are left out, so neither note is judged by the change
             // from one to the other. In each slice the two pitches are compared with each other:
             // 880 Hz leads first, then 1320 Hz.
             auto first = Slice(s, 0.0f, 0.06f), second = Slice(s, 0.08f, 0.16f);
             EXPECT_GT(ToneAmplitude(first, 880), ToneAmplitude(first, 1320));
             EXPECT_GT(ToneAmplitude(second, 1320), ToneAmplitude(second, 880)) << "rising";
         }},
        {"ui_cancel",
         [](auto& s, auto&) {
             auto second = Slice(s, 0.08f, 0.16f);
             EXPECT_GT(ToneAmplitude(second, 660), ToneAmplitude(second, 990)) << "falling";
         }},
        {"ui_blip", [](auto& s, auto& p) { EXPECT_LT(p.seconds, 0.1f); EXPECT_GT(ToneAmplitude(s, 1200), 0.05f); }},
        {"spawn",
         [](auto& s, auto& p) {
             // The loudest moment must lie between 0.25 and 0.45 s; an earlier one would mean that
             // the strike drowns the whoosh.
             EXPECT_GT(p.attackSeconds, 0.25f);
             EXPECT_LT(p.attackSeconds, 0.45f) << "the strike comes after the whoosh";
             EXPECT_GT(Rms(Slice(s, 0.15f, 0.3f)), 0.02f) << "the whoosh before it";
             EXPECT_GT(p.low, 0.4f) << "thunder rumbles";
             EXPECT_GT(p.decay40Seconds, 0.5f);
         }},
        {"syringe",
         [](auto&, auto& p) {
             EXPECT_GT(p.high, 0.7f) << "a hiss";
             EXPECT_GT(p.decay20Seconds, 0.3f) << "that lasts";
         }},
        {"freeze",
         [](auto& s, auto& p) {
             EXPECT_GT(p.high + p.highMid, 0.9f);
             EXPECT_GE(CountOnsets(s), 8) << "a crackle of many small pings";
         }},
        {"unfreeze",
         [](auto& s, auto& p) {
             EXPECT_LT(p.attackSeconds, 0.05f) << "the crack first";
             EXPECT_GT(p.high + p.highMid, 0.9f);
             // The last third must have less than a third of the level of the first, so the sound
             // has to fade and not just stop.
             EXPECT_LT(Rms(Slice(s, 0.66f, 1.0f)), Rms(Slice(s, 0.0f, 0.33f)) / 3.0f) << "shards settling";
         }},
        {"death",
         [](auto& s, auto& p) {
             EXPECT_GE(p.seconds, 1.2f);
             // Searching from 60 to 250 Hz keeps to the voice's pitch and leaves higher overtones
             // out. If the late slice peaks at 100 Hz, this one must peak above 130.
             float early = DominantFrequency(Slice(s, 0.05f, 0.25f), 60, 250);
             float late = DominantFrequency(Slice(s, 0.6f, 0.85f), 60, 250);
             EXPECT_GT(early, late * 1.3f) << "a groan falling in pitch: " << early << " then " << late;
             // The fall is a new burst after the groan: 80 ms from 1.0 s on must be over three
             // times as loud as the stretch just before.
             EXPECT_GT(Rms(Slice(s, 1.0f, 1.08f)), 3.0f * Rms(Slice(s, 0.93f, 0.99f))) << "then the body falls";
         }},
    };
    for (auto& [name, check] : cases) {
        SCOPED_TRACE(name);
        // Asked first because Samples answers an unknown name with an empty vector, which the
        // checks are not made for.
        ASSERT_TRUE(SoundBank::Has(name));
        check(Samples(name), AnalyseSound(Samples(name)));
    }
    // Bullet hits and footsteps come in variations that are alike in kind
    // and different in detail.
    for (const char* family : {"hit_", "footstep_"}) {
        std::vector<std::vector<float>> variants;
        // Counts up from 1 until a name is missing, so the numbers must have no gap: without
        // "hit_3", a "hit_4" would never be looked at.
        for (int k = 1; SoundBank::Has(family + std::to_string(k)); ++k) variants.push_back(Samples(family + std::to_string(k)));
        SCOPED_TRACE(family);
        ASSERT_GE(variants.size(), 3u);
        for (size_t a = 0; a < variants.size(); ++a) {
            SoundProfile p = AnalyseSound(variants[a]);
            EXPECT_LE(p.seconds, 0.3f);
            EXPECT_LT(p.attackSeconds, 0.01f);
            EXPECT_LT(p.decay20Seconds, 0.12f);
            EXPECT_GT(p.centroidHz, 300.0f) << "not just a rumble";
            // Starting at a + 1 compares each pair once and never a variant with itself; three
            // variants make three comparisons.
            for (size_t b = a + 1; b < variants.size(); ++b) EXPECT_NE(variants[a], variants[b]);
        }
    }
}

}  // namespace

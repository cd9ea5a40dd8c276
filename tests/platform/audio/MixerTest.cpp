// The mixer on its own: voices, the limiter, the master volume and the
// thread-facing request queue, rendered block by block as a device would.
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

#include "AudioFixture.h"
#include "platform/audio/Mixer.h"

namespace {
using namespace audio_test;

// Returns interleaved stereo, two floats a frame with the left sample first, so `at` counts frames
// while the buffer offset is at * 2. The last block is cut to what remains: 1000 frames render as
// 512 and then 488. The mixer keeps its voices between calls, so a second Render carries on where
// the first stopped.
std::vector<float> Render(Mixer& m, int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    // Blocks of a device's size, so requests land between blocks as they would.
    for (int at = 0; at < frames; at += 512) m.Render(out.data() + at * 2, std::min(512, frames - at));
    return out;
}

TEST(Mixer, VoicesStartedTogetherAreSummed) {
    // Play takes the address of a clip, so the clips are declared before the mixer and outlive it.
    // Half a second also outlasts the 12000 frames rendered, so neither tone ends inside the
    // measured stretch.
    AudioClip low = Tone(300, 0.5f, 0.3f), high = Tone(1700, 0.5f, 0.3f);
    Mixer m;
    m.Play(&low, {});
    m.Play(&high, {});
    auto left = Channel(Render(m, 12000), 0);
    EXPECT_NEAR(ToneAmplitude(left, 300), 0.3f, 0.02f);
    EXPECT_NEAR(ToneAmplitude(left, 1700), 0.3f, 0.02f);
}

TEST(Mixer, GainsPlaceTheVoiceBetweenTheChannels) {
    AudioClip tone = Tone(500, 0.5f, 0.4f);
    Mixer m;
    // The fields are left gain, right gain, pitch and loop. With a tone of level 0.4, the left
    // channel should carry 0.4 * 0.25 = 0.1 and the right the full 0.4.
    m.Play(&tone, {0.25f, 1.0f, 1.0f, false});
    auto out = Render(m, 9600);
    EXPECT_NEAR(ToneAmplitude(Channel(out, 0), 500), 0.1f, 0.01f);
    EXPECT_NEAR(ToneAmplitude(Channel(out, 1), 500), 0.4f, 0.02f);
}

TEST(Mixer, AVoiceEndsWithItsClipUnlessItLoops) {
    AudioClip tone = Tone(440, 0.1f);  // 4800 frames
    Mixer m;
    auto once = m.Play(&tone, {});
    auto looped = m.Play(&tone, {1, 1, 1, true});
    EXPECT_TRUE(m.IsPlaying(once)) << "a voice counts as playing before the device has pulled a block";
    Render(m, 4000);
    EXPECT_TRUE(m.IsPlaying(once));
    // Brings the total to 5000 frames, just past the clip's 4800, so the voice that does not loop
    // has run out while the check before it still fell inside the clip.
    Render(m, 1000);
    EXPECT_FALSE(m.IsPlaying(once));
    // Ten more lengths of the clip, far beyond the point where a voice without looping would have
    // ended.
    Render(m, 48000);
    EXPECT_TRUE(m.IsPlaying(looped));
    EXPECT_GT(Rms(Channel(Render(m, 4800), 0)), 0.3f) << "the loop sounds on after many cycles";
}

TEST(Mixer, PitchChangesTheRateAndTheLength) {
    AudioClip tone = Tone(400, 0.2f);  // 9600 frames
    Mixer m;
    // At pitch 2 each output frame advances two clip frames, so 9600 frames are used up in 4800
    // and 400 Hz sounds at 800 Hz. The two renders add up to 4900 frames, just past that end.
    auto id = m.Play(&tone, {1, 1, 2.0f, false});
    auto out = Channel(Render(m, 4000), 0);
    EXPECT_NEAR(ToneAmplitude(out, 800), 0.5f, 0.03f);
    EXPECT_LT(ToneAmplitude(out, 400), 0.05f);
    Render(m, 900);
    EXPECT_FALSE(m.IsPlaying(id)) << "at double speed the clip lasts half as long";
}

TEST(Mixer, StopFadesQuicklyWithoutAJump) {
    AudioClip tone = Tone(200, 1.0f, 0.8f);
    Mixer m;
    auto id = m.Play(&tone, {});
    // Its second-last float is the last left sample, which is compared with after[0], the next
    // left sample. A 200 Hz sine at 0.8 moves at most about 0.021 a sample, so the 0.05 limit
    // passes the natural step and catches a cut.
    auto before = Render(m, 2400);
    m.Stop(id);
    EXPECT_FALSE(m.IsPlaying(id)) << "a stopped voice stops counting at once";
    auto after = Render(m, 2400);
    // The first samples continue the waveform (no step), the tail is silent.
    EXPECT_LT(std::fabs(after[0] - before[before.size() - 2]), 0.05f);
    // Skips 2000 frames of two floats each and leaves the last 400. The fade therefore has to
    // reach exact zero within 2000 frames, about 42 ms, not merely become very quiet.
    std::vector<float> tail(after.begin() + 2 * 2000, after.end());
    EXPECT_EQ(Peak(tail), 0.0f);
}

TEST(Mixer, AFullPoolStealsTheQuietestVoice) {
    AudioClip tone = Tone(100, 1.0f, 0.001f);
    Mixer m;
    std::vector<Mixer::VoiceId> loud;
    // Every voice here plays the same clip, so only the gains tell them apart. This one is also
    // the oldest, so the later check on equally loud voices is needed to show that age decides
    // there.
    Mixer::VoiceId quiet = m.Play(&tone, {0.1f, 0.1f, 1, true});
    // Starts at 1 because the quiet voice already holds a slot; together they fill the pool
    // exactly, without stealing yet.
    for (int i = 1; i < Mixer::kVoices; ++i) loud.push_back(m.Play(&tone, {1, 1, 1, true}));
    Render(m, 256);
    ASSERT_EQ(m.ActiveVoices(), Mixer::kVoices);
    Mixer::VoiceId extra = m.Play(&tone, {1, 1, 1, true});
    Render(m, 256);
    EXPECT_TRUE(m.IsPlaying(extra));
    EXPECT_FALSE(m.IsPlaying(quiet));
    for (auto id : loud) EXPECT_TRUE(m.IsPlaying(id));
    // Among equally loud voices the oldest goes.
    Mixer::VoiceId another = m.Play(&tone, {1, 1, 1, true});
    Render(m, 256);
    EXPECT_TRUE(m.IsPlaying(another));
    // With the quiet voice gone all gains are equal, and loud.front() was started before the
    // others. loud[1] has to survive, since one new voice may cost only one old one.
    EXPECT_FALSE(m.IsPlaying(loud.front()));
    EXPECT_TRUE(m.IsPlaying(loud[1]));
}

// The master bus limits loud sums by turning the whole mix down, not by
// clipping it: the output stays a clean sine, never beyond full scale.
TEST(Mixer, LoudSumsAreLimitedCleanly) {
    struct Case {
        float gain;
        int voices;
    };
    // The voices of a case start together on the same clip, so their peaks add in phase. Before
    // limiting, the sums reach 0.9, 4.5, 21.6 and 230.4, from a level that needs little or no
    // limiting to one far beyond full scale.
    for (Case c : {Case{1.0f, 1}, Case{5.0f, 1}, Case{3.0f, 8}, Case{64.0f, 4}}) {
        SCOPED_TRACE("gain " + std::to_string(c.gain) + " x " + std::to_string(c.voices) + " voices");
        AudioClip tone = Tone(440, 1.0f, 0.9f);
        Mixer m;
        for (int i = 0; i < c.voices; ++i) m.Play(&tone, {c.gain, c.gain, 1, false});
        auto left = Channel(Render(m, 48000), 0);
        EXPECT_LE(Peak(left), Mixer::kCeiling);
        // After the limiter has settled, the output is still the sine: what is
        // left after taking out the best-fitting sine is a few per cent at most.
        std::vector<float> settled(left.begin() + 9600, left.end());
        float amp = ToneAmplitude(settled, 440);
        EXPECT_GT(amp, 0.85f);
        double residual = 0;
        double re = 0, im = 0;
        // Projects the signal on a cosine and a sine, which finds the best fit whatever the phase.
        // The settled 38400 frames hold exactly 352 cycles of 440 Hz, so the two projections do
        // not leak into each other.
        for (size_t i = 0; i < settled.size(); ++i) {
            double ph = 2.0 * M_PI * 440 * static_cast<double>(i + 9600) / 48000;
            re += settled[i] * std::cos(ph);
            im += settled[i] * std::sin(ph);
        }
        // Over whole cycles the mean of a squared sine is one half, so scaling by 2 / N turns the
        // sums into amplitudes.
        re *= 2.0 / settled.size();
        im *= 2.0 / settled.size();
        for (size_t i = 0; i < settled.size(); ++i) {
            // Must be the same phase formula as in the loop above, or the fitted sine would not
            // line up and a clean signal would show a residual.
            double ph = 2.0 * M_PI * 440 * static_cast<double>(i + 9600) / 48000;
            double e = settled[i] - (re * std::cos(ph) + im * std::sin(ph));
            residual += e * e;
        }
        float residualRms = static_cast<float>(std::sqrt(residual / settled.size()));
        // Dividing by the signal's own level makes the limit a share of the output, the same for
        // every case.
        EXPECT_LT(residualRms / Rms(settled), 0.03f) << "hard clipping would leave a large residual";
    }
}

TEST(Mixer, MasterVolumeScalesAndZeroIsExactSilence) {
    AudioClip tone = Tone(440, 2.0f, 0.5f);
    Mixer m;
    m.SetMasterVolume(0.5f);
    m.Play(&tone, {});
    // The first block glides from the old master volume; look after it.
    auto out = Channel(Render(m, 9600), 0);
    EXPECT_NEAR(ToneAmplitude(std::vector<float>(out.begin() + 4800, out.end()), 440), 0.25f, 0.02f);
    m.SetMasterVolume(0.0f);
    Render(m, 2400);  // the glide down
    auto silent = Render(m, 9600);
    EXPECT_EQ(Peak(silent), 0.0f);
    Mixer fresh;
    fresh.SetMasterVolume(0.0f);
    // Lets the change of volume finish before anything plays. The gain of 64 that follows would
    // make any remainder of the old volume easy to see.
    Render(fresh, 512);
    fresh.Play(&tone, {64, 64, 1, false});
    EXPECT_EQ(Peak(Render(fresh, 4800)), 0.0f) << "silent from the first sample when set before playing";
}

TEST(Mixer, BadNumbersPlayAsSilenceOrTheNearestSensibleValue) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    AudioClip tone = Tone(440, 0.2f);
    Mixer m;
    // NaN goes to the left and a negative gain to the right; both must give silence, so a negative
    // gain must not play the tone inverted.
    m.Play(&tone, {nan, -3.0f, 1, false});
    EXPECT_EQ(Peak(Render(m, 4800)), 0.0f);
    Mixer p;
    auto id = p.Play(&tone, {1, 1, nan, false});
    auto out = Channel(Render(p, 4800), 0);
    EXPECT_NEAR(ToneAmplitude(out, 440), 0.5f, 0.03f) << "a NaN pitch plays at the clip's own rate";
    p.Update(id, inf, 1, 1);
    EXPECT_LE(Peak(Render(p, 4800)), Mixer::kCeiling);
    m.SetMasterVolume(nan);
    EXPECT_EQ(m.MasterVolume(), 0.0f);
    // An id of 0 means that no voice was started, for a null clip and for one without samples
    // alike.
    EXPECT_EQ(m.Play(nullptr, {}), 0u);
    AudioClip empty(std::vector<float>{}, 1);
    EXPECT_EQ(m.Play(&empty, {}), 0u);
}

TEST(Mixer, ABrokenClipDoesNotPoisonTheBus) {
    std::vector<float> s(4800, std::numeric_limits<float>::quiet_NaN());
    AudioClip broken(std::move(s), 1);
    AudioClip tone = Tone(440, 0.2f);
    Mixer m;
    m.Play(&broken, {});
    // Plays only half of the broken clip's 4800 frames, so its NaN samples are still in the mix
    // when the good tone starts and is measured.
    auto out = Render(m, 2400);
    for (float v : out) ASSERT_TRUE(std::isfinite(v));
    m.Play(&tone, {});
    EXPECT_GT(ToneAmplitude(Channel(Render(m, 4800), 0), 440), 0.4f) << "the limiter recovered";
}

TEST(Mixer, StereoClipsKeepTheirChannels) {
    std::vector<float> s;
    // Pushes the left sample and then the right for each frame. With a different tone on each
    // side, swapped channels or a mix down to mono would put 900 Hz on the left.
    for (int i = 0; i < 4800; ++i) {
        s.push_back(0.5f * std::sin(2 * M_PI * 300 * i / 48000.0));
        s.push_back(0.5f * std::sin(2 * M_PI * 900 * i / 48000.0));
    }
    AudioClip stereo(std::move(s), 2);
    Mixer m;
    m.Play(&stereo, {});
    auto out = Render(m, 4800);
    EXPECT_GT(ToneAmplitude(Channel(out, 0), 300), 0.45f);
    EXPECT_LT(ToneAmplitude(Channel(out, 0), 900), 0.02f);
    EXPECT_GT(ToneAmplitude(Channel(out, 1), 900), 0.45f);
}

// Requests from the main thread while another thread renders, as with a
// real device: nothing is lost, nothing races (run under the sanitizers).
TEST(Mixer, RequestsFromAnotherThreadWhileRendering) {
    // At 480 frames the clip is shorter than one block of 512, so voices keep ending on their own
    // while new requests arrive.
    AudioClip tone = Tone(440, 0.01f);
    Mixer m;
    std::atomic<bool> done{false};
    std::thread device([&] {
        std::vector<float> block(1024);
        while (!done.load()) m.Render(block.data(), 512);
    });
    std::vector<Mixer::VoiceId> ids;
    for (int i = 0; i < 2000; ++i) {
        auto id = m.Play(&tone, {0.5f, 0.5f, 1, false});
        if (i % 3 == 0) m.Stop(id);
        // When i is a multiple of 15 the voice has just been stopped, so this also checks that an
        // update does not bring a stopped voice back.
        if (i % 5 == 0) m.Update(id, 0.2f, 0.3f, 1.5f);
        ids.push_back(id);
        (void)m.IsPlaying(id);
    }
    done = true;
    // The thread must have ended before Render is called below, so that two threads never render
    // the same mixer at once.
    device.join();
    std::vector<float> block(1024);
    // 20 blocks are 10240 frames, over 21 times the clip's length, enough to take in requests
    // still waiting and play every voice out.
    for (int i = 0; i < 20; ++i) m.Render(block.data(), 512);
    for (auto id : ids) EXPECT_FALSE(m.IsPlaying(id));
    EXPECT_EQ(m.ActiveVoices(), 0);
}

}  // namespace

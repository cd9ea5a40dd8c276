// Sound files under assets load as clips at the mixer's rate: whatever rate
// a file was written at, its pitch and its length come out the same.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "AudioFixture.h"
#include "platform/audio/AudioAssets.h"
#include "platform/audio/Resample.h"
#include "platform/audio/SoundAnalysis.h"
#include "platform/audio/WavFile.h"
#include "platform/log/Check.h"
#include "platform/log/Log.h"

namespace {
using namespace audio_test;

// Interleaved sines, one frequency per channel, at `rate`.
std::vector<float> Sines(const std::vector<float>& freqs, int rate, float seconds, float level = 0.5f) {
    int channels = static_cast<int>(freqs.size());
    auto frames = static_cast<size_t>(seconds * rate);
    std::vector<float> s(frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[i * channels + c] = level * static_cast<float>(std::sin(2.0 * M_PI * freqs[c] * i / rate));
    return s;
}

class WavLoading : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::filesystem::path(::testing::TempDir()) /
               ("sandbox_wav_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(root / "sounds");
        EngineOptions o;
        o.assetsRoot = root;
        engine = std::make_unique<Engine>(o);
        RegisterAudioAssets(engine->Assets());
    }
    void TearDown() override {
        engine.reset();
        std::filesystem::remove_all(root);
    }
    AudioClip* Load(const std::string& name, const std::vector<float>& samples, int channels, int rate) {
        std::string error;
        EXPECT_TRUE(WriteWav(root / "sounds" / (name + ".wav"), samples, channels, rate, error)) << error;
        return engine->Assets().Load<AudioClip>("sounds/" + name);
    }
    std::filesystem::path root;
    std::unique_ptr<Engine> engine;
};

TEST_F(WavLoading, FilesAtOtherRatesKeepTheirPitchAndLength) {
    struct Case {
        const char* name;
        int rate;
        std::vector<float> freqs;  // one per channel
    };
    const Case cases[] = {
        {"voice_22k", 22050, {440}},
        {"music_44k", 44100, {1000, 1500}},
        {"studio_96k", 96000, {3000}},
        {"native_48k", 48000, {700}},
        {"phone_8k", 8000, {300}},
    };
    const float seconds = 0.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int channels = static_cast<int>(c.freqs.size());
        AudioClip* clip = Load(c.name, Sines(c.freqs, c.rate, seconds), channels, c.rate);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->Channels(), channels);
        EXPECT_NEAR(clip->LengthSeconds(), seconds, 1.0f / AudioClip::kSampleRate);
        for (int ch = 0; ch < channels; ++ch) {
            std::vector<float> mono = channels == 2 ? Channel(clip->Samples(), ch) : clip->Samples();
            float f = c.freqs[ch];
            // The tone is where it was written, at its level, and not where
            // playing the samples unconverted would put it.
            EXPECT_NEAR(ToneAmplitude(mono, f), 0.5f, 0.02f) << "channel " << ch;
            if (c.rate != AudioClip::kSampleRate) {
                EXPECT_LT(ToneAmplitude(mono, f * AudioClip::kSampleRate / c.rate), 0.02f) << "channel " << ch;
            }
            EXPECT_NEAR(AnalyseSound(mono).centroidHz, f, f * 0.03f) << "channel " << ch;
            EXPECT_NEAR(AnalyseSound(mono).peak, 0.5f, 0.02f) << "no ringing past the original level";
        }
    }
}

TEST_F(WavLoading, ToneAboveTheMixersRangeIsFilteredOutNotFoldedDown) {
    // 30 kHz cannot exist at 48 kHz; a plain interpolator would fold it to 18 kHz.
    AudioClip* clip = Load("ultrasonic", Sines({30000}, 96000, 0.25f), 1, 96000);
    ASSERT_NE(clip, nullptr);
    EXPECT_LT(Rms(clip->Samples()), 0.01f);
    EXPECT_LT(ToneAmplitude(clip->Samples(), 18000), 0.01f);
}

TEST_F(WavLoading, ShortAndBrokenFilesAreHandled) {
    LogCapture log;
    std::vector<float> stereo = {0.5f, -0.5f, 0.25f, -0.25f, 0.0f, 0.0f};
    AudioClip* beep = Load("beep", stereo, 2, 48000);
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(beep->Frames(), 3);
    EXPECT_NEAR(beep->At(0, 1), -0.5f, 1e-4f);
    // Three frames at 24 kHz become six at 48 kHz.
    AudioClip* tiny = Load("tiny", stereo, 2, 24000);
    ASSERT_NE(tiny, nullptr);
    EXPECT_EQ(tiny->Frames(), 6);
    // A header claiming an absurd rate is refused with the file named.
    EXPECT_EQ(Load("odd", stereo, 2, 1000), nullptr);
    EXPECT_TRUE(log.Contains("sounds/odd.wav: a sample rate of 1000 Hz", LogLevel::Error));
}

TEST(Resampling, BadArgumentsFailACheckAndReturnTheInput) {
    CheckCapture checks;
    std::vector<float> x = {0.1f, 0.2f, 0.3f};
    EXPECT_EQ(Resample(x, 1, 0, 48000), x);
    EXPECT_EQ(Resample(x, 3, 22050, 48000), x);
    EXPECT_EQ(checks.Count(), 2);
    EXPECT_TRUE(Resample({}, 1, 22050, 48000).empty());
}

}  // namespace

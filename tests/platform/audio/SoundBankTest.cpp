// The sound bank: named recipes the game adds, served as shared clips
// through the asset store; and the WAV reader and writer.
#include <gtest/gtest.h>

#include <filesystem>

#include "AudioFixture.h"
#include "platform/audio/SoundAnalysis.h"
#include "platform/audio/SoundBank.h"
#include "platform/audio/WavFile.h"

namespace {
using namespace audio_test;

TEST(SoundBank, ARecipeBecomesAFadedNormalisedClipUnderItsId) {
    // The recipe is a constant 3.0, well above full scale. A peak of 0.5 can then only come from
    // normalising, and ends near zero only from the fade, as the raw samples have neither.
    SoundBank::Add("test_square", [] { return std::vector<float>(4800, 3.0f); }, 0.5f);
    ASSERT_TRUE(SoundBank::Has("test_square"));
    auto clip = SoundBank::Synthesize("test_square");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->Id(), "builtin/sound/test_square");
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_EQ(clip->Frames(), 4800);
    EXPECT_NEAR(AnalyseSound(clip->Samples()).peak, 0.5f, 1e-4f) << "normalised to the recipe's peak";
    EXPECT_NEAR(clip->Samples().front(), 0.0f, 1e-3f) << "the ends fade, so they never click";
    EXPECT_NEAR(clip->Samples().back(), 0.0f, 1e-2f);
    // Added again, the newer recipe wins.
    SoundBank::Add("test_square", [] { return std::vector<float>(480, 1.0f); }, 0.25f);
    // 480 frames against the 4800 of the first recipe shows which of the two was used.
    EXPECT_EQ(SoundBank::Synthesize("test_square")->Frames(), 480);
    EXPECT_EQ(SoundBank::Synthesize("test_nothing"), nullptr);
    auto names = SoundBank::Names();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_NE(std::find(names.begin(), names.end(), "test_square"), names.end());
}

// Get and Load lead to the same clip once the bank is registered with the engine's store, but they
// differ on an unknown name: Get logs a warning, Load an error.
TEST(SoundBank, ClipsAreSharedAssetsByIdAndUnknownNamesWarnOnce) {
    AddTestSounds();
    LogCapture log;
    EngineOptions o;
    o.assetsRoot = AudioAssetsRoot();
    Engine engine(o);
    SoundBank::Register(engine.Assets());
    AudioClip* byId = engine.Assets().Load<AudioClip>("builtin/sound/explosion");
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(SoundBank::Get("explosion"), byId);
    // Synthesize does not go through the store, so the samples are compared and not the pointers.
    // This holds only while the recipe gives the same samples on every run; one with unseeded
    // noise would fail here.
    EXPECT_EQ(byId->Samples(), SoundBank::Synthesize("explosion")->Samples());

    EXPECT_EQ(SoundBank::Get("kazoo"), nullptr);
    EXPECT_EQ(SoundBank::Get("kazoo"), nullptr);
    // One warning for two calls: the second miss returns null again but stays quiet, so a sound
    // asked for every frame cannot flood the log.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("kazoo", LogLevel::Warning));
    // Through the asset store an unknown id is a content error, as for any missing asset.
    EXPECT_EQ(engine.Assets().Load<AudioClip>("builtin/sound/kazoo"), nullptr);
    EXPECT_TRUE(log.Contains("no built-in sound \"kazoo\"", LogLevel::Error));
}

TEST(WavFile, RoundTripsAClipAndRefusesWhatItCannotRead) {
    auto dir = std::filesystem::temp_directory_path() / "sandbox_audio_wav_test";
    std::filesystem::create_directories(dir);
    std::string error;
    std::vector<float> shot = Tone(880, 0.2f, 0.7f).Samples();
    ASSERT_TRUE(WriteWav(dir / "tone.wav", shot, 1, 48000, error)) << error;
    std::vector<float> back;
    int channels = 0, rate = 0;
    ASSERT_TRUE(ReadWav(dir / "tone.wav", back, channels, rate, error)) << error;
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(rate, 48000);
    ASSERT_EQ(back.size(), shot.size());
    // The tolerance is one step of a 16-bit sample, the precision lost by storing floats that way.
    // Checking every 97th of the 9600 samples still covers the whole length.
    for (size_t i = 0; i < shot.size(); i += 97) EXPECT_NEAR(back[i], shot[i], 1.0f / 32767.0f);
    // A header of 44 bytes and two bytes for each sample, here 44 + 19200 = 19244, so an extra
    // chunk in the file would fail the test.
    EXPECT_EQ(std::filesystem::file_size(dir / "tone.wav"), 44 + 2 * shot.size());

    // Three channels are refused by the writer, which takes mono but not any count.
    EXPECT_FALSE(WriteWav(dir / "x.wav", shot, 3, 48000, error));
    // A file that does not exist gives the same message as one that is not a RIFF file. The failed
    // write above used the same string, so the text checked next has to come from this call.
    EXPECT_FALSE(ReadWav(dir / "missing.wav", back, channels, rate, error));
    EXPECT_NE(error.find("not a RIFF"), std::string::npos);
    std::filesystem::remove_all(dir);
}

}  // namespace

#include "platform/audio/AudioAssets.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/Resample.h"
#include "platform/audio/SoundBank.h"
#include "platform/audio/WavFile.h"
#include "platform/scene/Assets.h"

void RegisterAudioAssets(AssetStore& store) {
    SoundBank::Register(store);
    store.RegisterLoader(".wav", [](const std::filesystem::path& file, std::string& error) -> std::unique_ptr<Asset> {
        std::vector<float> samples;
        int channels = 0, rate = 0;
        if (!ReadWav(file, samples, channels, rate, error)) return nullptr;
        // Rates a sound file can sensibly have; anything else is a damaged header.
        if (channels != 1 && channels != 2) {
            error = std::to_string(channels) + " channels; sounds must be mono or stereo";
            return nullptr;
        }
        if (rate < 4000 || rate > 384000) {
            error = "a sample rate of " + std::to_string(rate) + " Hz; sounds must be between 4000 and 384000 Hz";
            return nullptr;
        }
        // The mixer plays everything at its own rate: convert once here, so pitch and length stay right.
        if (rate != AudioClip::kSampleRate) samples = Resample(samples, channels, rate, AudioClip::kSampleRate);
        return std::make_unique<AudioClip>(std::move(samples), channels);
    });
}

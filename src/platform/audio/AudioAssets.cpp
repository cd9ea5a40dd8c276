#include "platform/audio/AudioAssets.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/SoundBank.h"
#include "platform/audio/WavFile.h"
#include "platform/scene/Assets.h"

void RegisterAudioAssets(AssetStore& store) {
    SoundBank::Register(store);
    store.RegisterLoader(".wav", [](const std::filesystem::path& file, std::string& error) -> std::unique_ptr<Asset> {
        std::vector<float> samples;
        int channels = 0, rate = 0;
        if (!ReadWav(file, samples, channels, rate, error)) return nullptr;
        if (rate != AudioClip::kSampleRate || (channels != 1 && channels != 2)) {
            error = std::to_string(channels) + " channels at " + std::to_string(rate) +
                    " Hz; sounds must be mono or stereo at 48000 Hz";
            return nullptr;
        }
        return std::make_unique<AudioClip>(std::move(samples), channels);
    });
}

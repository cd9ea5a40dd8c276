#pragma once
// A headless engine with the audio module on the silent device, over the
// audio tests' own small assets folder, plus helpers that make test tones
// and measure what the mixer produced.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/AudioTypes.h"
#include "platform/audio/SoundBank.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Types.h"

namespace audio_test {

inline std::string AudioAssetsRoot() {
    const char* src = std::getenv("SANDBOX_SOURCE");
    return std::string(src ? src : ".") + "/tests/platform/audio/assets";
}

// A mono sine of `freq` Hz, `seconds` long, at amplitude `level`.
inline AudioClip Tone(float freq, float seconds, float level = 0.5f) {
    std::vector<float> s(static_cast<size_t>(seconds * AudioClip::kSampleRate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = level * std::sin(2.0f * 3.14159265f * freq * static_cast<float>(i) / AudioClip::kSampleRate);
    return AudioClip(std::move(s), 1);
}

// The bank sounds the audio tests' content and tests name, as plain tones
// (the game's own recipes live on the game side).
inline void AddTestSounds() {
    struct Named {
        const char* name;
        float freq, seconds, peak;
    };
    for (const Named& n : {Named{"syringe", 520, 1.0f, 0.6f}, Named{"button", 1200, 0.1f, 0.5f},
                           Named{"explosion", 90, 1.5f, 0.95f}, Named{"rifle", 700, 0.5f, 0.95f},
                           Named{"pistol", 900, 0.3f, 0.9f}})
        SoundBank::Add(n.name, [n] { return Tone(n.freq, n.seconds, 1.0f).Samples(); }, n.peak);
}

// One channel (0 left, 1 right) of interleaved stereo.
inline std::vector<float> Channel(const std::vector<float>& stereo, int ch) {
    std::vector<float> out;
    out.reserve(stereo.size() / 2);
    for (size_t i = ch; i < stereo.size(); i += 2) out.push_back(stereo[i]);
    return out;
}

inline float Rms(const std::vector<float>& x) {
    double s = 0;
    for (float v : x) s += static_cast<double>(v) * v;
    return x.empty() ? 0.0f : static_cast<float>(std::sqrt(s / static_cast<double>(x.size())));
}

inline float Peak(const std::vector<float>& x) {
    float p = 0;
    for (float v : x) p = std::max(p, std::fabs(v));
    return p;
}

// Amplitude of the `freq` component of a mono signal (a single-bin DFT).
inline float ToneAmplitude(const std::vector<float>& x, float freq) {
    double re = 0, im = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        double ph = 2.0 * M_PI * freq * static_cast<double>(i) / AudioClip::kSampleRate;
        re += x[i] * std::cos(ph);
        im += x[i] * std::sin(ph);
    }
    return x.empty() ? 0.0f : static_cast<float>(2.0 * std::sqrt(re * re + im * im) / static_cast<double>(x.size()));
}

class AudioFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Audio::SetMasterVolume(1.0f);  // one value per process: reset between tests
        AddTestSounds();
        RegisterSceneTypes();
        RegisterAudioTypes();
        EngineOptions o;
        o.assetsRoot = AudioAssetsRoot();
        engine = std::make_unique<Engine>(o);
        AudioOptions ao;
        ao.device = AudioOptions::Device::Silent;
        engine->AddModule(std::make_unique<AudioSystem>(ao));
        audio = engine->Module<AudioSystem>();
    }
    void TearDown() override {
        engine.reset();
        Audio::SetMasterVolume(1.0f);
    }
    void Frame(float dt = 1.0f / 60.0f) { engine->Frame(dt); }
    // Runs `frames` engine frames and returns what the mixer produced meanwhile.
    std::vector<float> CaptureFrames(int frames, float dt = 1.0f / 60.0f) {
        audio->StartCapture();
        engine->RunFrames(frames, dt);
        return audio->TakeCapture();
    }
    // An object at `position` facing +z, with a listener when asked.
    SceneObject* Place(const std::string& name, Vector3 position) {
        SceneObject* o = engine->CreateObject(name);
        o->GetTransform().SetPosition(position);
        return o;
    }

    LogCapture log;
    std::unique_ptr<Engine> engine;
    AudioSystem* audio = nullptr;
};

}  // namespace audio_test

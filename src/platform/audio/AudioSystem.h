#pragma once
// The audio module: owns the mixer and the output device, plays clips for
// sources and for the static calls in Audio.h, and once per frame (end of
// frame) re-aims positional sounds at the listener.
//
// Device: with Device::Auto it opens the default SDL output (48 kHz stereo
// float, the mixer runs in the device callback). When there is no device, or
// with Device::Silent (headless runs, tests), it falls back to the silent
// device: each engine frame mixes as many samples as the frame's real time
// spans and throws them away, unless a capture is running; RenderSilent mixes
// on demand. Either way sounds start, advance and end exactly as they would
// be heard. The fallback is reported once as an info line.
//
// One audio system per engine; game code reaches it through the calls of
// Audio.h and AudioSource, never directly.
#include <memory>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/audio/Spatial.h"
#include "platform/scene/EngineModule.h"
#include "platform/scene/Object.h"

class AudioClip;
class AudioSource;

struct AudioOptions {
    enum class Device { Auto, Silent };
    Device device = Device::Auto;
    // Frames per device callback (about 10 ms at 48 kHz).
    int bufferFrames = 512;
};

class AudioSystem : public EngineModule {
public:
    explicit AudioSystem(AudioOptions options = {});
    ~AudioSystem() override;
    const char* ModuleName() const override { return "audio"; }
    void EndFrame() override;

    // The running engine's audio system, or null (no engine, or none added).
    static AudioSystem* Active();

    bool IsSilent() const { return device_ == 0; }
    Mixer& GetMixer() { return mixer_; }

    // A one-shot at a fixed world position. `volume` is any factor >= 0
    // (NaN and negatives play silently; values above 1 are allowed, the
    // limiter keeps the sum in range). Returns 0 when nothing plays (null clip).
    Mixer::VoiceId PlayAt(const AudioClip* clip, Vector3 position, float volume, const SpatialSettings& spatial = {});
    // A centred, unattenuated one-shot.
    Mixer::VoiceId Play2D(const AudioClip* clip, float volume);
    // A voice that follows `source` (its position, volume, pitch and spatial
    // settings, read every frame) and stops when the source is destroyed.
    Mixer::VoiceId PlayFromSource(AudioSource& source, const AudioClip* clip, float volumeScale, bool loop);
    void StopVoice(Mixer::VoiceId id);
    bool IsPlaying(Mixer::VoiceId id) const { return mixer_.IsPlaying(id); }

    // The pose of the first enabled AudioListener; the world origin, facing
    // +z, when there is none (3D sounds are then heard from there).
    ListenerPose CurrentListener() const;

    // Silent device only: mixes `frames` stereo frames now and returns them
    // interleaved (left, right). On a real device it returns nothing: the
    // callback owns the mixer's output there.
    std::vector<float> RenderSilent(int frames);
    // Silent device only: keeps what the engine's frames mix from now on.
    void StartCapture();
    // What was captured since StartCapture (interleaved stereo); the capture stops.
    std::vector<float> TakeCapture();

private:
    struct Tracked {
        Mixer::VoiceId id = 0;
        Ref<AudioSource> source;  // set for voices that follow a source
        bool followsSource = false;
        Vector3 position;
        float volume = 1.0f;  // the play's own factor (a one-shot's volumeScale)
        SpatialSettings spatial;
        float pitch = 1.0f;
        StereoGains sent;
        float sentPitch = 1.0f;
    };
    StereoGains GainsFor(const Tracked& t, const ListenerPose& listener) const;
    void Refresh();
    void MixSilently(int frames);

    Mixer mixer_;
    uint32_t device_ = 0;  // SDL device id; 0 for the silent device
    std::vector<Tracked> tracked_;
    std::vector<float> scratch_;
    std::vector<float> capture_;
    bool capturing_ = false;
    double pendingFrames_ = 0;
};

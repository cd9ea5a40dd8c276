#pragma once
// The mixer: a fixed pool of voices summed into 48 kHz interleaved stereo
// float, through a soft limiter on the master bus, scaled by the master
// volume. It knows nothing of devices or scenes: the audio system feeds it
// from the main thread and a device (or the silent stand-in) pulls blocks.
//
// Threads: Play/Update/Stop/StopAll/IsPlaying/SetMasterVolume are for one
// controlling thread (the main thread); Render is for one other thread (the
// audio callback), or the same thread when there is no device. Requests are
// queued under a short mutex and applied at the start of the next Render
// block; Render never allocates.
//
// Limits: at most kVoices sounds at once. A request beyond that takes the
// slot of the quietest voice (the oldest among equally quiet ones).
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class AudioClip;

class Mixer {
public:
    static constexpr int kVoices = 64;
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    using VoiceId = uint32_t;  // 0 is never a voice

    struct VoiceParams {
        // Linear gains of the left and right output; any finite value >= 0.
        float gainLeft = 1.0f;
        float gainRight = 1.0f;
        // Playback rate; 1 plays the clip at its own rate.
        float pitch = 1.0f;
        bool loop = false;
    };

    Mixer();

    // Starts `clip` (not null, not empty; otherwise returns 0 and nothing
    // plays). Gains and pitch are sanitised (NaN and negatives become 0,
    // gains cap at 64, pitch stays in [1/16, 16]).
    VoiceId Play(const AudioClip* clip, VoiceParams params);
    // New gains and pitch for a playing voice; they glide over a few
    // milliseconds so moving sounds do not click. Unknown ids are ignored.
    void Update(VoiceId id, float gainLeft, float gainRight, float pitch);
    // Fades a voice out over about two milliseconds and frees it.
    void Stop(VoiceId id);
    void StopAll();
    // True from Play until the voice ends (its clip ran out, it was stopped
    // or stolen).
    bool IsPlaying(VoiceId id) const;
    // Voices sounding at the last Render, plus requests not yet applied.
    int ActiveVoices() const;

    // Master volume in [0, 1] (NaN reads as 0). While sounds play it ramps
    // to the new value within 10 ms, otherwise it applies at once; at 0 the
    // output is exactly zero.
    void SetMasterVolume(float v);
    float MasterVolume() const { return masterTarget_.load(std::memory_order_relaxed); }

    // Mixes `frames` stereo frames into `out` (2 x frames floats, overwritten).
    // Every output sample lies in [-1, 1].
    void Render(float* out, int frames);

    // The limiter's ceiling: the largest magnitude the output reaches.
    static constexpr float kCeiling = 0.98f;

private:
    enum class Op : uint8_t { Play, Update, Stop, StopAll };
    struct Command {
        Op op;
        VoiceId id;
        const AudioClip* clip;
        VoiceParams params;
    };
    struct Voice {
        VoiceId id = 0;
        const AudioClip* clip = nullptr;
        double position = 0;  // in clip frames
        float step = 1;       // clip frames per output frame
        float gainL = 0, gainR = 0;
        float targetL = 0, targetR = 0;
        bool loop = false;
        bool stopping = false;
        uint64_t started = 0;  // order of starting, for stealing the oldest
    };

    void Apply(const Command& c);
    int FreeOrStealSlot();
    void MixVoice(Voice& v, float* out, int frames);

    mutable std::mutex queueMutex_;
    std::vector<Command> queue_;
    std::array<Voice, kVoices> voices_{};
    // Published copy of each slot's id, read by IsPlaying.
    std::array<std::atomic<VoiceId>, kVoices> slotIds_{};
    VoiceId nextId_ = 1;
    uint64_t startCounter_ = 0;

    std::atomic<float> masterTarget_{1.0f};
    float master_ = 1.0f;
    float limiterEnvelope_ = 0.0f;
};

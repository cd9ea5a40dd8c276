#pragma once
// A sound: float samples at the mixer's rate (48 kHz), mono or stereo
// (interleaved left, right). Clips are assets and live for the run; the mixer
// keeps plain pointers to the clips it plays, so a clip made by hand must
// outlive every voice that plays it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/Asset.h"

class AudioClip : public Asset {
public:
    static constexpr int kSampleRate = 48000;

    AudioClip() = default;
    // `samples` are interleaved when `channels` is 2. Channels other than 1
    // or 2 are a programming error: a check fails and the clip is empty
    // (mono, no samples). A trailing half frame is dropped.
    AudioClip(std::vector<float> samples, int channels);

    int Channels() const { return channels_; }
    // Sample frames (one per channel pair in stereo).
    int64_t Frames() const { return channels_ ? static_cast<int64_t>(samples_.size()) / channels_ : 0; }
    float LengthSeconds() const { return static_cast<float>(Frames()) / kSampleRate; }
    const std::vector<float>& Samples() const { return samples_; }
    // Sample of channel `ch` at `frame`; a mono clip answers the same for both channels.
    float At(int64_t frame, int ch) const {
        return channels_ == 2 ? samples_[static_cast<size_t>(frame * 2 + ch)] : samples_[static_cast<size_t>(frame)];
    }

private:
    std::vector<float> samples_;
    int channels_ = 1;
};

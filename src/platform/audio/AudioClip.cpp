#include "platform/audio/AudioClip.h"

#include <cassert>

AudioClip::AudioClip(std::vector<float> samples, int channels) : samples_(std::move(samples)), channels_(channels) {
    assert((channels == 1 || channels == 2) && "an audio clip is mono or stereo");
    if (channels_ == 2 && samples_.size() % 2) samples_.pop_back();
}

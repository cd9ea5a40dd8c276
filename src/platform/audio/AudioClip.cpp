/*
 * Takes over a clip's samples and makes them fit its channel count.
 */
#include "platform/audio/AudioClip.h"

#include "platform/log/Check.h"

AudioClip::AudioClip(std::vector<float> samples, int channels) : samples_(std::move(samples)), channels_(channels) {
    if (!SANDBOX_CHECK(channels == 1 || channels == 2,
                       "an audio clip is mono or stereo: pass 1 or 2 channels (the clip is left silent)")) {
        samples_.clear();
        channels_ = 1;
        return;
    }
    // Five stereo samples become four, two whole frames.
    if (channels_ == 2 && samples_.size() % 2) samples_.pop_back();
}

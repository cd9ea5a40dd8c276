#pragma once
// A sound emitter on a scene object. `Play` starts its clip (replacing the
// one it was playing), `PlayOneShot` overlaps any number of extra clips, and
// every voice of the source follows it: its position (for 3D), its volume,
// pitch and spatial settings are read again every frame. Disabling or
// destroying the source stops all its voices.
//
// Content tier: a Play without a clip logs a warning once per object and
// plays nothing; bad numbers (NaN, negatives) play as silence or the
// nearest sensible value, never fail.
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Mixer.h"
#include "platform/scene/Component.h"

class AudioSource : public Component {
public:
    AssetRef<AudioClip> clip;
    float volume = 1.0f;  // factor >= 0; above 1 allowed
    float pitch = 1.0f;   // playback rate, kept within [1/16, 16]
    bool loop = false;
    float spatialBlend = 0.0f;  // 0 plays as 2D, 1 fully positional
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    bool playOnEnable = false;

    void VisitFields(FieldVisitor& v) override;

    void Play();
    // Stops the clip started by Play and every one-shot of this source.
    void Stop();
    // Plays `oneShot` once over whatever is playing, at volume x volumeScale.
    void PlayOneShot(const AudioClip* oneShot, float volumeScale = 1.0f);
    void PlayOneShot(AssetRef<AudioClip> oneShot, float volumeScale = 1.0f) { PlayOneShot(oneShot.Get(), volumeScale); }
    // True while the clip started by Play sounds.
    bool IsPlaying() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    Mixer::VoiceId main_ = 0;
    std::vector<Mixer::VoiceId> oneShots_;
};

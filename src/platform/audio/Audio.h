#pragma once
// The game's calls into audio that need no source: one-shots at a world
// position or in 2D, and the master volume. Without an audio system (tests
// of game code that add none) plays do nothing.
//
// Volumes: a factor >= 0 per play; above 1 is allowed (the master bus limits
// the sum softly); NaN and negatives play silently. A null clip plays
// nothing and is no error (optional sounds).
#include "platform/audio/AudioClip.h"
#include "platform/math/Math.h"

namespace Audio {
// A one-shot at `position`, attenuated by distance (full up to 1 unit, then
// 1 / distance) and panned relative to the listener.
void PlayClipAtPoint(const AudioClip* clip, Vector3 position, float volume = 1.0f);
inline void PlayClipAtPoint(AssetRef<AudioClip> clip, Vector3 position, float volume = 1.0f) {
    PlayClipAtPoint(clip.Get(), position, volume);
}
// A centred one-shot that ignores the listener (interface sounds).
void PlayOneShot2D(const AudioClip* clip, float volume = 1.0f);

// Master volume in [0, 1] for everything the app plays (clamped; NaN reads
// as 0). It is one value for the whole process: it stays in force across
// scene changes and engine restarts until set again. Starts at 1.
void SetMasterVolume(float volume);
float MasterVolume();
}  // namespace Audio

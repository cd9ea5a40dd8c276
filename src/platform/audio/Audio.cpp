/*
 * Forwards plays to the active AudioSystem, if there is one, and holds the process-wide master
 * volume.
 */
#include "platform/audio/Audio.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/audio/AudioSystem.h"

namespace {
std::atomic<float> g_masterVolume{1.0f};
}

namespace Audio {
void PlayClipAtPoint(const AudioClip* clip, Vector3 position, float volume) {
    if (AudioSystem* a = AudioSystem::Active()) a->PlayAt(clip, position, volume);
}

void PlayOneShot2D(const AudioClip* clip, float volume) {
    if (AudioSystem* a = AudioSystem::Active()) a->Play2D(clip, volume);
}

void SetMasterVolume(float volume) {
    float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    // Stored even without a system, because a later AudioSystem reads it when constructed.
    // Infinity, like NaN, gives 0.
    g_masterVolume.store(v);
    if (AudioSystem* a = AudioSystem::Active()) a->GetMixer().SetMasterVolume(v);
}

float MasterVolume() { return g_masterVolume.load(); }
}  // namespace Audio

/*
 * Turns the component's calls into mixer voices through the active AudioSystem and remembers their
 * ids, so that it can stop them later. One id belongs to Play(), the list to the one-shots; 0
 * means no voice. The system itself reads volume, pitch and position from the source while voices
 * sound.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/audio/AudioSystem.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"

void AudioSource::VisitFields(FieldVisitor& v) {
    v("clip", clip);
    v("volume", volume);
    v("pitch", pitch);
    v("loop", loop);
    v("spatialBlend", spatialBlend);
    v("minDistance", minDistance);
    v("maxDistance", maxDistance);
    v("playOnEnable", playOnEnable);
}

void AudioSource::Play() {
    AudioSystem* audio = AudioSystem::Active();
    if (!audio) return;
    // The old voice stops even if the checks below then keep a new one from starting.
    if (main_) audio->StopVoice(main_);
    main_ = 0;
    if (!clip) {
        Log::WarningOnce("AudioSource.noclip." + Owner().name,
                         "AudioSource on \"" + Owner().name + "\": Play() without a clip plays nothing");
        return;
    }
    // Play() on a disabled source is dropped, not postponed; playOnEnable is what starts a clip on
    // enabling.
    if (!IsActiveAndEnabled()) return;
    main_ = audio->PlayFromSource(*this, clip.Get(), 1.0f, loop);
}

void AudioSource::Stop() {
    AudioSystem* audio = AudioSystem::Active();
    if (audio) {
        audio->StopVoice(main_);
        for (auto id : oneShots_) audio->StopVoice(id);
    }
    main_ = 0;
    oneShots_.clear();
}

void AudioSource::PlayOneShot(const AudioClip* oneShot, float volumeScale) {
    AudioSystem* audio = AudioSystem::Active();
    if (!audio || !oneShot || !IsActiveAndEnabled()) return;
    // Forget the one-shots that have ended, so the list stays short.
    oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                   [audio](Mixer::VoiceId id) { return !audio->IsPlaying(id); }),
                    oneShots_.end());
    // An id of 0 means no voice was started, so there is nothing to remember.
    if (auto id = audio->PlayFromSource(*this, oneShot, volumeScale, false)) oneShots_.push_back(id);
}

bool AudioSource::IsPlaying() const {
    AudioSystem* audio = AudioSystem::Active();
    // One-shots do not count here.
    return audio && main_ && audio->IsPlaying(main_);
}

void AudioSource::OnEnable() {
    if (playOnEnable) Play();
}

void AudioSource::OnDisable() { Stop(); }

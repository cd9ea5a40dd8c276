#include "SoundManager.h"

#include "platform/audio/AudioSource.h"

SoundManager* SoundManager::Instance = nullptr;

void SoundManager::VisitFields(FieldVisitor& v) {
    v("m_AudioSource", m_AudioSource);
    v("clipList", clipList);
}

void SoundManager::PlaySound(int type) {
    if (type < 0 || type >= static_cast<int>(clipList.size())) return;
    AudioSource* source = m_AudioSource.Get();
    const AudioClip* clip = clipList[type].Get();
    if (source && clip) source->PlayOneShot(clip, 1.0f);
}

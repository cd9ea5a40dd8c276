/*
 * Plays clips by list index through one audio source and turns the stored sound setting into the
 * master volume. OnCreate makes the newest manager the Instance and applies the setting at once.
 * Sounds can also be requested by message, which ends in the same PlaySound.
 */
#include "SoundManager.h"

#include <string>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/log/Log.h"
#include "platform/store/JsonRecord.h"
#include "platform/store/Prefs.h"

SoundManager* SoundManager::Instance = nullptr;

void SoundManager::VisitFields(FieldVisitor& v) {
    v("m_AudioSource", m_AudioSource);
    v("clipList", clipList);
}

void SoundManager::OnCreate() {
    if (Owner().IsDestroying()) return;
    // The test keeps a repeated call from recording this manager as its own predecessor.
    if (Instance != this) previous_ = Instance;
    Instance = this;
    ApplyStoredSetting();
}

void SoundManager::PlaySound(int type) {
    if (type < 0 || type >= static_cast<int>(clipList.size())) return;
    AudioSource* source = m_AudioSource.Get();
    const AudioClip* clip = clipList[type].Get();
    if (source && clip) source->PlayOneShot(clip, 1.0f);
}

bool SoundManager::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    if (name != "PlaySound") return Component::ReceiveMessage(name, arg);
    // An argument that holds no int falls back to the button sound; the message counts as handled
    // even when no clip is found.
    if (const int* type = arg.As<int>()) PlaySound(*type);
    else PlaySound(SoundType::Button);
    return true;
}

SoundManager::StoredSetting SoundManager::ReadStoredSetting(SettingsData& data) {
    if (!Prefs::HasKey(kSettingsKey)) {
        data.soundsEnabled = true;
        return StoredSetting::Missing;
    }
    std::string error;
    const std::string stored = Prefs::GetString(kSettingsKey);
    if (!FromJson(stored, data, &error, "preference Settings")) {
        // Once per stored text: the menu and the level both read it.
        Log::WarningOnce("settings:" + stored, "preference \"Settings\": cannot read the sound setting (" + error +
                                                    "); the sound stays as it is until the setting is changed");
        return StoredSetting::Unreadable;
    }
    return StoredSetting::Read;
}

void SoundManager::ApplyVolume(bool soundsEnabled) { Audio::SetMasterVolume(soundsEnabled ? 1.0f : 0.0f); }

void SoundManager::ApplyStoredSetting() {
    SettingsData data;
    // A missing setting arrives here as enabled and gives volume 1; an unreadable one leaves the
    // current volume alone.
    if (ReadStoredSetting(data) != StoredSetting::Unreadable) ApplyVolume(data.soundsEnabled);
}

#pragma once
// The shared player of interface sounds: the clip at index `type` of clipList
// played once on the non-positional source, overlapping whatever plays.
//
// It also owns the one stored sound setting: the preference "Settings" holds
// {"soundsEnabled":true|false}, and the engine's master volume is 1 with
// sounds on, 0 with them off. The main menu's settings panel reads and writes
// it (SettingsMenu); a level started on its own (not from the menu) applies
// it when its sound manager is created, so the setting holds either way.
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/scene/Component.h"

class AudioSource;

// The stored form of the sound setting. A stored object without the member
// reads as sound off (the record's default); a missing key means sound on.
struct SettingsData {
    bool soundsEnabled = false;
    void VisitFields(FieldVisitor& v) { v("soundsEnabled", soundsEnabled); }
};

class SoundManager : public Component {
public:
    enum class SoundType { Button = 0, SpawnObject = 1, SelectWeapon = 2, syringe = 3 };

    static SoundManager* Instance;
    Ref<AudioSource> m_AudioSource;
    std::vector<AssetRef<AudioClip>> clipList;

    void PlaySound(SoundType type) { PlaySound(static_cast<int>(type)); }
    // A type without a clip (or outside clipList) plays nothing.
    void PlaySound(int type);

    // ---- the stored sound setting ----
    static constexpr std::string_view kSettingsKey = "Settings";
    enum class StoredSetting { Missing, Read, Unreadable };
    // Reads "Settings" into `data`. Missing: `data` is sound on. Unreadable
    // (not JSON, not an object, a member of the wrong kind): a warning names
    // the key, `data` is left as it was. Content tier; never fails a check.
    static StoredSetting ReadStoredSetting(SettingsData& data);
    // The master volume for a setting: 1 with sounds on, 0 off.
    static void ApplyVolume(bool soundsEnabled);
    // Reads the stored setting and applies it; an unreadable one changes nothing.
    static void ApplyStoredSetting();

    // The newest manager is the instance; when it goes, the one it replaced
    // (if it still lives) is the instance again. The stored sound setting is
    // applied here.
    void OnCreate() override;
    void OnDestroy() override {
        if (Instance == this) Instance = previous_.Get();
    }
    // "PlaySound" with an int (a button bound in scene data plays a sound).
    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override;
    void VisitFields(FieldVisitor& v) override;

private:
    Ref<SoundManager> previous_;
};

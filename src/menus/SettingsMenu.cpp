#include "SettingsMenu.h"

#include "platform/store/JsonRecord.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Toggle.h"

void SettingsMenu::LoadSettings() {
    switch (SoundManager::ReadStoredSetting(currentSettingsData)) {
        case SoundManager::StoredSetting::Missing:
        case SoundManager::StoredSetting::Read:
            SoundManager::ApplyVolume(currentSettingsData.soundsEnabled);
            UpdateUI();
            break;
        case SoundManager::StoredSetting::Unreadable:
            // The toggle and the volume stay; the record follows the toggle,
            // so the next save writes what the player sees.
            if (Toggle* t = soundToggle.Get()) currentSettingsData.soundsEnabled = t->IsOn();
            break;
    }
}

void SettingsMenu::UpdateUI() {
    // Without notifying: showing the stored setting is not a change to store.
    if (Toggle* t = soundToggle.Get()) t->SetIsOnWithoutNotify(currentSettingsData.soundsEnabled);
}

void SettingsMenu::SaveSettings() {
    if (Toggle* t = soundToggle.Get()) currentSettingsData.soundsEnabled = t->IsOn();
    Prefs::SetString(SoundManager::kSettingsKey, ToJson(currentSettingsData));
}

void SettingsMenu::ApplySettings() { SoundManager::ApplyVolume(currentSettingsData.soundsEnabled); }

bool SettingsMenu::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    if (name == "SaveSettings") SaveSettings();
    else if (name == "ApplySettings") ApplySettings();
    else if (name == "LoadSettings") LoadSettings();
    else return Component::ReceiveMessage(name, arg);
    return true;
}

void SettingsMenu::VisitFields(FieldVisitor& v) {
    v("soundToggle", soundToggle);
}

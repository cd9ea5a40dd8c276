#pragma once
// The main menu's settings: one toggle, sound on or off, stored under the
// preference "Settings" as {"soundsEnabled":false} (compact JSON) and applied
// as the engine's master volume (1 or 0), which holds across scene changes.
//
// At start the stored setting is read: a missing key is sound on (nothing is
// written); an object without the member is sound off; a value that cannot
// be read logs a warning naming the key and leaves the volume and the toggle
// as they are. The toggle's change is bound in scene data to SaveSettings
// (stores the toggle's state; the volume stays) and then ApplySettings (sets
// the volume).
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "services/SoundManager.h"

class Toggle;

class SettingsMenu : public Component {
public:
    using SettingsData = ::SettingsData;

    Ref<Toggle> soundToggle;
    SettingsData currentSettingsData;

    void LoadSettings();
    void SaveSettings();
    void ApplySettings();
    void UpdateUI();

    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override;
    void VisitFields(FieldVisitor& v) override;

protected:
    void OnStart() override { LoadSettings(); }
};

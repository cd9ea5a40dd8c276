/*
 * Registers two component types by name, then has SavedTemplate install its load step.
 */
#include "SaveTypes.h"

#include "platform/scene/Types.h"
#include "saves/SavesPanel.h"
#include "saves/SceneSaves.h"

void RegisterSaveTypes() {
    Types::RegisterComponent<SavedTemplate>("SavedTemplate");
    Types::RegisterComponent<SavesPanel>("SavesPanel");
    SavedTemplate::InstallLoadStep();
}

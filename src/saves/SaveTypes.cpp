#include "SaveTypes.h"

#include "platform/scene/Types.h"
#include "saves/SceneSaves.h"

void RegisterSaveTypes() {
    Types::RegisterComponent<SavedTemplate>("SavedTemplate");
    SavedTemplate::InstallLoadStep();
}

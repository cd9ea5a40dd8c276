#include "game/GameTypes.h"

#include "platform/scene/Types.h"

void RegisterGameTypes() { RegisterSceneTypes(); }

#include "AiTypes.h"

#include "ai/ClassStats.h"
#include "ai/CoverLookup.h"
#include "ai/EnemyAnimation.h"
#include "ai/GeneralStats.h"
#include "ai/State.h"
#include "ai/StateController.h"
#include "platform/scene/Types.h"

void RegisterAiTypes() {
    using namespace EnemyAI;
    Types::RegisterComponent<StateController>("StateController");
    Types::RegisterComponent<CoverLookup>("CoverLookup");
    Types::RegisterComponent<EnemyAnimation>("EnemyAnimation");
    Types::RegisterAsset<GeneralStats>("GeneralStats");
    Types::RegisterAsset<ClassStats>("ClassStats");
    Types::RegisterAsset<State>("State");
}

#include "OptimizerTypes.h"

#include "BotOptimizerHub.h"
#include "platform/scene/Types.h"

// BotOptimizer itself is registered with the NPC body types, since every NPC
// template carries one.
void RegisterOptimizerTypes() { Types::RegisterComponent<BotOptimizerHub>("BotOptimizerHub"); }

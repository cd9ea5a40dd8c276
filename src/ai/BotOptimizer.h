#pragma once
// Marks an NPC for the optimizer of distant bots. It has no behaviour of its
// own yet; an NPC's death removes it with the brain.
#include "platform/scene/Component.h"

class BotOptimizer : public Component {};

#pragma once
// A behaviour an NPC runs on every frame tick while its state is current;
// shared by every NPC whose states use it.
#include "platform/scene/Asset.h"

namespace EnemyAI {

class StateController;

class Action : public Asset {
public:
    virtual void Act(StateController& controller) = 0;
    virtual void OnEnableAction(StateController&) {}
};

}  // namespace EnemyAI

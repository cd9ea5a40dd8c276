#pragma once
// Starts a reload when the magazine is empty: the trigger "Reload", the
// `reloading` flag and the class's reload sound at the muzzle. Only one
// reload runs at a time; it ends when the reload clip's animation event
// calls StateController::EndReloadWeapon, which refills the magazine.
#include "ai/Action.h"

class ReloadAction : public EnemyAI::Action {
public:
    void Act(EnemyAI::StateController& controller) override;
};

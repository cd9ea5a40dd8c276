/*
 * Registers the combat actions as assets, which many NPCs can share, and the shot effects as
 * components, which live on individual scene objects.
 */
#include "CombatActionTypes.h"

#include "ai/actions/AttackAction.h"
#include "ai/actions/BulletHole.h"
#include "ai/actions/DebugAimAction.h"
#include "ai/actions/ReloadAction.h"
#include "ai/actions/ShotTracer.h"
#include "ai/actions/SpotFocusAction.h"
#include "ai/actions/TankAction.h"
#include "platform/scene/Types.h"

void RegisterCombatActionTypes() {
    Types::RegisterAsset<AttackAction>("AttackAction");
    Types::RegisterAsset<TankAction>("TankAction");
    Types::RegisterAsset<ReloadAction>("ReloadAction");
    Types::RegisterAsset<SpotFocusAction>("SpotFocusAction");
    Types::RegisterAsset<DebugAimAction>("DebugAimAction");
    // The effects NPC shots leave behind.
    Types::RegisterComponent<ShotTracer>("ShotTracer");
    // A component because each hole counts its own age and keeps its own starting scale.
    Types::RegisterComponent<BulletHole>("BulletHole");
}

/*
 * Picks the wheel's single use by going down a list of conditions, the first match winning, and
 * hands that function to WheelRoute as its resolver. The state is read afresh at each call, so
 * nothing is kept here between turns.
 */
#include "WheelContext.h"

#include "DragTool.h"
#include "platform/ads/AdSdk.h"
#include "player/ShootBehaviour.h"
#include "player/WheelUse.h"
#include "spawner/ObjectSpawner.h"
#include "spawner/ObjectTool.h"

WheelUse SandboxWheelUse(const SceneObject* player) {
    if (WheelRoute::GameStopped()) return WheelUse::Nothing;
    ObjectSpawner* s = ObjectSpawner::Instance;
    // An open menu's list scrolls under the pointer, and an ad on screen owns
    // it: the world hears nothing.
    if ((s && s->IsMenuOpen()) || ads::Service::Showing().active) return WheelUse::Nothing;
    if (s && s->PlayerDown()) return WheelUse::Nothing;
    if (const DragTool* d = DragTool::Instance; d && d->IsHolding()) return WheelUse::DragDistance;
    if (!player && s)
        if (const ShootBehaviour* shoot = s->playerShoot.Get()) player = &shoot->Owner();
    // The player's own choice wins over the spawner; only WalkSpeed lets the spawner check below
    // run.
    const WheelUse own = WheelRoute::PlayerChoice(player);
    if (own != WheelUse::WalkSpeed) return own;
    if (s && ObjectTool::toolHand && s->currentTool == ObjectSpawner::toolType::objectSpawner)
        return WheelUse::SpawnItem;
    return WheelUse::WalkSpeed;
}

void InstallSandboxWheelContext() { WheelRoute::SetResolver(&SandboxWheelUse); }

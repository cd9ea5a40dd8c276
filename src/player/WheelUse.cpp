#include "WheelUse.h"

#include "ShootBehaviour.h"
#include "health/PlayerHealth.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Time.h"

namespace {
// A plain function, set once when the game's types are registered: it holds
// no state of a run, so a reset of the process state leaves it alone.
WheelRoute::Resolver& Installed() {
    static WheelRoute::Resolver r = nullptr;
    return r;
}
}  // namespace

bool WheelRoute::GameStopped() { return Time::TimeScale() <= 0; }

void WheelRoute::SetResolver(Resolver r) { Installed() = r; }

WheelUse WheelRoute::PlayerChoice(const SceneObject* player) {
    if (GameStopped()) return WheelUse::Nothing;
    if (!player) return WheelUse::WalkSpeed;
    if (const auto* health = player->GetComponent<PlayerHealth>(); health && health->IsKilled())
        return WheelUse::Nothing;
    const auto* shoot = player->GetComponent<ShootBehaviour>();
    return shoot && shoot->activeWeapon > 0 ? WheelUse::WeaponSlots : WheelUse::WalkSpeed;
}

WheelUse WheelRoute::Current(const SceneObject* player) {
    if (Resolver r = Installed()) return r(player);
    return PlayerChoice(player);
}

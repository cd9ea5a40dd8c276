/*
 * Binds each component class here to a name string. SyringeBase is left out, since its own effect
 * does nothing and only the derived effects are registered.
 */
#include "SyringeTypes.h"

#include "CollideScaller.h"
#include "MaterialRandomizer.h"
#include "SyringeBullet.h"
#include "SyringeGun.h"
#include "SyringeHand.h"
#include "SyringeHeal.h"
#include "SyringeJump.h"
#include "SyringeScaler.h"
#include "SyringeSpeed.h"
#include "platform/scene/Types.h"

void RegisterSyringeTypes() {
    // Class and string are given separately, so renaming a class leaves its registered name
    // unchanged until the string is edited too.
    Types::RegisterComponent<SyringeHeal>("SyringeHeal");
    Types::RegisterComponent<SyringeJump>("SyringeJump");
    Types::RegisterComponent<SyringeScaler>("SyringeScaler");
    Types::RegisterComponent<SyringeSpeed>("SyringeSpeed");
    Types::RegisterComponent<SyringeGun>("SyringeGun");
    Types::RegisterComponent<SyringeBullet>("SyringeBullet");
    Types::RegisterComponent<CollideScaller>("CollideScaller");
    Types::RegisterComponent<MaterialRandomizer>("MaterialRandomizer");
    Types::RegisterComponent<SyringeHand>("SyringeHand");
}

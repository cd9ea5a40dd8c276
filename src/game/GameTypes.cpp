#include "game/GameTypes.h"

#include "ai/ColorByGroup.h"
#include "ai/GroupIdentity.h"
#include "ai/GroupManager.h"
#include "health/HealthManager.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/scene/Types.h"
#include "player/InteractiveWeapon.h"
#include "player/ShootBehaviour.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/CoffeBreakAd.h"
#include "services/SoundManager.h"
#include "spawner/BoundsCalculator.h"
#include "spawner/Freeze.h"
#include "spawner/ObjectBuilder.h"
#include "spawner/ObjectData.h"
#include "spawner/ObjectForSpawn.h"
#include "spawner/ObjectSpawner.h"

void RegisterGameTypes() {
    RegisterSceneTypes();
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    ObjectBuilder::InstallLoadStep();

    Types::RegisterComponent<GroupManager>("GroupManager");
    Types::RegisterComponent<GroupIdentity>("GroupIdentity");
    Types::RegisterComponent<ColorByGroup>("ColorByGroup");
    Types::RegisterComponent<AdsManager>("AdsManager");
    Types::RegisterComponent<AnalyticsManager>("AnalyticsManager");
    Types::RegisterComponent<CoffeBreakAd>("CoffeBreakAd");
    Types::RegisterComponent<SoundManager>("SoundManager");
    Types::RegisterComponent<HealthManager>("HealthManager");
    Types::RegisterComponent<ShootBehaviour>("ShootBehaviour");
    Types::RegisterComponent<InteractiveWeapon>("InteractiveWeapon");
    Types::RegisterComponent<ObjectSpawner>("ObjectSpawner");
    Types::RegisterComponent<ObjectForSpawn>("ObjectForSpawn");
    Types::RegisterComponent<BoundsCalculator>("BoundsCalculator");
    Types::RegisterComponent<ObjectBuilder>("ObjectBuilder");
    Types::RegisterComponent<Freeze>("Freeze");
    Types::RegisterAsset<ObjectData>("ObjectData");
}

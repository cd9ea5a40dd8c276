#include "game/GameTypes.h"

#include "ai/ColorByGroup.h"
#include "ai/GroupIdentity.h"
#include "ai/GroupManager.h"
#include "platform/scene/Types.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/CoffeBreakAd.h"
#include "spawner/ObjectData.h"

void RegisterGameTypes() {
    RegisterSceneTypes();
    Types::RegisterComponent<GroupManager>("GroupManager");
    Types::RegisterComponent<GroupIdentity>("GroupIdentity");
    Types::RegisterComponent<ColorByGroup>("ColorByGroup");
    Types::RegisterComponent<AdsManager>("AdsManager");
    Types::RegisterComponent<AnalyticsManager>("AnalyticsManager");
    Types::RegisterComponent<CoffeBreakAd>("CoffeBreakAd");
    Types::RegisterAsset<ObjectData>("ObjectData");
}

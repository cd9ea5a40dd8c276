#include "PlayerTypes.h"

#include "AimBehaviour.h"
#include "BasicBehaviour.h"
#include "Footsteps.h"
#include "MoveBehaviour.h"
#include "PlayerStart.h"
#include "platform/scene/Types.h"

void RegisterPlayerTypes() {
    Types::RegisterComponent<BasicBehaviour>("BasicBehaviour");
    Types::RegisterComponent<MoveBehaviour>("MoveBehaviour");
    Types::RegisterComponent<AimBehaviour>("AimBehaviour");
    Types::RegisterComponent<Footsteps>("Footsteps");
    Types::RegisterComponent<PlayerStart>("PlayerStart");
}

#include "PlayerTypes.h"

#include "AimBehaviour.h"
#include "BasicBehaviour.h"
#include "Footsteps.h"
#include "GenericBehaviour.h"
#include "MoveBehaviour.h"
#include "PlayerStart.h"
#include "health/PlayerHealth.h"
#include "platform/scene/Types.h"

void RegisterPlayerTypes() {
    Types::RegisterComponent<BasicBehaviour>("BasicBehaviour");
    Types::RegisterComponent<MoveBehaviour>("MoveBehaviour");
    Types::RegisterComponent<AimBehaviour>("AimBehaviour");
    Types::RegisterComponent<Footsteps>("Footsteps");
    Types::RegisterComponent<PlayerStart>("PlayerStart");
    RegisterPlayerHealthTypes();
    // The player's death switches its behaviours off; the health library
    // sits below the player's and cannot name them itself.
    PlayerHealth::switchOffControls = [](SceneObject& player) {
        for (GenericBehaviour* b : player.GetComponentsInChildren<GenericBehaviour>(true)) b->SetEnabled(false);
    };
}

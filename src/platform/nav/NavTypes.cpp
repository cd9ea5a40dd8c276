/*
 * Registers the two navigation component classes under the names that scene data uses for them.
 */
#include "platform/nav/NavTypes.h"

#include "platform/nav/NavAgent.h"
#include "platform/nav/NavSurface.h"
#include "platform/scene/Types.h"

void RegisterNavTypes() {
    Types::RegisterComponent<NavAgent>("NavAgent");
    Types::RegisterComponent<NavSurface>("NavSurface");
}

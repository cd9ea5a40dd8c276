/*
 * Registers the movement actions as asset types, each under its own class name. One asset can
 * serve many NPCs, so its hooks are handed the controller to work on.
 */
#include "MoveActionTypes.h"

#include "ai/actions/ExitFocusAction.h"
#include "ai/actions/FindCoverAction.h"
#include "ai/actions/FocusMoveAction.h"
#include "ai/actions/GoToShotSpotAction.h"
#include "ai/actions/PatrolAction.h"
#include "ai/actions/ReturnToCoverAction.h"
#include "ai/actions/SearchAction.h"
#include "ai/actions/TakeCoverAction.h"
#include "platform/scene/Types.h"

void RegisterMoveActionTypes() {
    Types::RegisterAsset<PatrolAction>("PatrolAction");
    Types::RegisterAsset<SearchAction>("SearchAction");
    Types::RegisterAsset<FindCoverAction>("FindCoverAction");
    Types::RegisterAsset<TakeCoverAction>("TakeCoverAction");
    Types::RegisterAsset<ReturnToCoverAction>("ReturnToCoverAction");
    Types::RegisterAsset<GoToShotSpotAction>("GoToShotSpotAction");
    // Its clearShotDecision is an authored reference, whereas its destination and alignment are
    // filled in at run time.
    Types::RegisterAsset<FocusMoveAction>("FocusMoveAction");
    Types::RegisterAsset<ExitFocusAction>("ExitFocusAction");
}

/*
 * Ties type names to the decision classes and the alert manager, so that they can be created by
 * name. A new decision needs both its include and its entry here.
 */
#include "DecisionTypes.h"

#include "ai/decisions/AdvanceCoverDecision.h"
#include "ai/decisions/AlertManagement.h"
#include "ai/decisions/ClearShotDecision.h"
#include "ai/decisions/EndBurstDecision.h"
#include "ai/decisions/EngageDecision.h"
#include "ai/decisions/FeelAlertDecision.h"
#include "ai/decisions/FocusDecision.h"
#include "ai/decisions/HearDecision.h"
#include "ai/decisions/LookDecision.h"
#include "ai/decisions/ReachedPointDecision.h"
#include "ai/decisions/TakeCoverDecision.h"
#include "ai/decisions/TargetDeadDecision.h"
#include "ai/decisions/WaitedDecision.h"
#include "platform/scene/Types.h"

void RegisterDecisionTypes() {
    // Decisions are assets that NPCs may share, so anything particular to one NPC belongs in its
    // controller's variables rather than in a decision's fields.
    Types::RegisterAsset<LookDecision>("LookDecision");
    Types::RegisterAsset<FocusDecision>("FocusDecision");
    Types::RegisterAsset<HearDecision>("HearDecision");
    Types::RegisterAsset<FeelAlertDecision>("FeelAlertDecision");
    Types::RegisterAsset<EndBurstDecision>("EndBurstDecision");
    Types::RegisterAsset<ReachedPointDecision>("ReachedPointDecision");
    Types::RegisterAsset<WaitedDecision>("WaitedDecision");
    Types::RegisterAsset<TargetDeadDecision>("TargetDeadDecision");
    Types::RegisterAsset<TakeCoverDecision>("TakeCoverDecision");
    Types::RegisterAsset<ClearShotDecision>("ClearShotDecision");
    Types::RegisterAsset<EngageDecision>("EngageDecision");
    Types::RegisterAsset<AdvanceCoverDecision>("AdvanceCoverDecision");
    // Registered as a component, not an asset, because it sits on a scene object, receives
    // messages there and keeps its own pending alert.
    Types::RegisterComponent<AlertManagement>("AlertManagement");
}

/*
 * Ties the NPC components and assets to the names they are registered under, and pulls in the type
 * groups they depend on. Decisions, actions and optimizer types are registered by functions of
 * their own, called at the end.
 */
#include "AiTypes.h"

#include "ai/BodyRigging.h"
#include "ai/optimizer/BotOptimizer.h"
#include "ai/ClassStats.h"
#include "ai/CoverLookup.h"
#include "ai/EnemyAnimation.h"
#include "ai/EnemyFootsteps.h"
#include "ai/EnemyHealth.h"
#include "ai/GeneralStats.h"
#include "ai/HealthBillboardManager.h"
#include "ai/actions/CombatActionTypes.h"
#include "ai/actions/MoveActionTypes.h"
#include "ai/decisions/DecisionTypes.h"
#include "ai/optimizer/OptimizerTypes.h"
#include "ai/State.h"
#include "ai/StateController.h"
#include "platform/anim/AnimTypes.h"
#include "platform/nav/NavTypes.h"
#include "platform/scene/Types.h"

void RegisterAiTypes() {
    using namespace EnemyAI;
    // NPC templates are built from the rig, animation and navigation types.
    RegisterAnimTypes();
    RegisterNavTypes();
    Types::RegisterComponent<BodyRigging>("BodyRigging");
    Types::RegisterComponent<BoneAttachment>("BoneAttachment");
    Types::RegisterComponent<BotOptimizer>("BotOptimizer");
    Types::RegisterComponent<StateController>("StateController");
    Types::RegisterComponent<CoverLookup>("CoverLookup");
    Types::RegisterComponent<EnemyAnimation>("EnemyAnimation");
    Types::RegisterComponent<EnemyHealth>("EnemyHealth");
    Types::RegisterComponent<HealthBillboardManager>("HealthBillboardManager");
    Types::RegisterComponent<EnemyFootsteps>("EnemyFootsteps");
    Types::RegisterAsset<GeneralStats>("GeneralStats");
    Types::RegisterAsset<ClassStats>("ClassStats");
    Types::RegisterAsset<State>("State");
    // Has to run before NPC templates load. A template loaded earlier is not rigged as a whole, so
    // each of its copies would build its own body in BodyRigging::OnCreate.
    BodyRigging::InstallLoadStep();
    RegisterDecisionTypes();
    RegisterCombatActionTypes();
    RegisterMoveActionTypes();
    RegisterOptimizerTypes();
}

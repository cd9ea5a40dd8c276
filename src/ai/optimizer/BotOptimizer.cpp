#include "BotOptimizer.h"

#include "BotOptimizerHub.h"
#include "ai/StateController.h"
#include "platform/anim/AnimationController.h"
#include "platform/nav/NavAgent.h"
#include "platform/scene/SceneObject.h"

void BotOptimizer::OnEnable() {
    // The animation controller may sit on the rig below the root.
    animator = GetComponentInChildren<AnimationController>(true);
    agent = GetComponent<NavAgent>();
    BotOptimizerHub::AddBotToHub(this);
}

void BotOptimizer::OnDisable() { BotOptimizerHub::DeletBotFromHub(this); }

void BotOptimizer::OnDestroy() { BotOptimizerHub::DeletBotFromHub(this); }

void BotOptimizer::SetOptimizedView(bool optimized) {
    if (optimized == optimized_) return;
    optimized_ = optimized;
    if (optimized) {
        if (NavAgent* a = agent.Get()) botDestionation = a->Destination();
        if (AnimationController* an = animator.Get()) an->SetEnabled(false);
    } else if (AnimationController* an = animator.Get()) {
        an->SetEnabled(true);
    }
    if (NavAgent* a = agent.Get()) a->SetEnabled(!optimized);
    // The brain learns it too: its senses ask less often while the NPC is off.
    if (auto* brain = GetComponent<EnemyAI::StateController>()) {
        brain->optimized = optimized;
        if (!optimized) brain->heldSenses.clear();
    }
}

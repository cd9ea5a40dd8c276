#include "TargetDeadDecision.h"

#include "ai/StateController.h"
#include "health/HealthManager.h"
#include "platform/log/Log.h"

bool TargetDeadDecision::Decide(EnemyAI::StateController& controller) {
    SceneObject* enemy = controller.aimTarget.Get();
    if (!enemy) return false;
    SceneObject& root = enemy->GetTransform().Root()->Owner();
    HealthManager* health = root.GetComponent<HealthManager>();
    if (!health) {
        // Asked every tick by every NPC that drew this object; once is enough to see it.
        const std::string text = "Assign a health manager to" + root.name;
        Log::WarningOnce(text, text);
        return false;
    }
    return health->dead;
}

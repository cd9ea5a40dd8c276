#include "LookDecision.h"

#include "ai/StateController.h"
#include "platform/physics/Collider.h"

bool LookDecision::Decide(EnemyAI::StateController& controller) {
    controller.targetInSight = false;
    return CheckTargetsInRadius(controller, controller.viewRadius, &LookDecision::Look);
}

bool LookDecision::Look(EnemyAI::StateController& controller, bool hasTargets,
                        const std::vector<Collider*>& targetsInRadius) {
    SceneObject* enemy = controller.aimTarget.Get();
    if (!hasTargets || targetsInRadius.empty() || !enemy) return false;
    Vector3 d = targetsInRadius.front()->GetTransform().Position() - controller.GetTransform().Position();
    float angle = Vector3::Angle(controller.GetTransform().Forward(), d);
    if (angle < controller.viewAngle * 0.5f && !controller.BlockedSight()) {
        controller.targetInSight = true;
        controller.personalTarget = enemy->GetTransform().Position();
        return true;
    }
    return false;
}

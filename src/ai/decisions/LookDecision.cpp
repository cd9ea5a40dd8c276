/*
 * Answers from a held result while one stands, and otherwise runs the sphere query, the cone test
 * and the sight line, then stores the outcome.
 */
#include "LookDecision.h"

#include "ai/StateController.h"
#include "ai/decisions/SenseQuery.h"
#include "platform/physics/Collider.h"

bool LookDecision::Decide(EnemyAI::StateController& controller) {
    // Lowered before any test, so each early no leaves the flag down.
    controller.targetInSight = false;
    if (!SenseQuery::EnemyIsLive(controller)) return false;
    int held = 0;
    if (SenseQuery::Held(controller, this, held)) {
        // A held yes also refreshes the remembered position, so it follows a moving enemy between
        // real looks.
        if (held) Seen(controller);
        return held != 0;
    }
    const bool seen = Look(controller, SenseQuery::FirstTarget(controller, controller.viewRadius));
    SenseQuery::Hold(controller, this, seen);
    return seen;
}

bool LookDecision::Look(EnemyAI::StateController& controller, Collider* firstTarget) {
    if (!firstTarget || !controller.aimTarget) return false;
    Vector3 d = firstTarget->GetTransform().Position() - controller.GetTransform().Position();
    float angle = Vector3::Angle(controller.GetTransform().Forward(), d);
    // viewAngle is the whole cone: 90 accepts less than 45 degrees to either side.
    if (angle < controller.viewAngle * 0.5f && !controller.BlockedSight()) {
        Seen(controller);
        return true;
    }
    return false;
}

void LookDecision::Seen(EnemyAI::StateController& controller) {
    controller.targetInSight = true;
    controller.personalTarget = controller.aimTarget->GetTransform().Position();
}

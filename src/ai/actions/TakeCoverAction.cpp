/*
 * Entry picks the time in cover and resets its timer; Act advances the timers and, for a crouching
 * NPC, turns the body. The limits belong to the action, while timers and the drawn time sit in the
 * controller's variables, separate for each NPC.
 */
#include "TakeCoverAction.h"

#include <algorithm>
#include <cmath>

#include "ai/actions/MoveCommands.h"
#include "platform/scene/Random.h"
#include "platform/scene/Time.h"

using namespace MoveCommands;

void TakeCoverAction::VisitFields(FieldVisitor& v) {
    v("coverMin", coverMin, AtLeast(0));
    v("coverMax", coverMax, AtLeast(0));
}

void TakeCoverAction::OnEnableAction(EnemyAI::StateController& controller) {
    controller.variables.feelAlert = false;
    controller.variables.waitInCoverTimer = 0;
    if (controller.CoverSpot() == Vector3::positiveInfinity()) {
        controller.variables.coverTime = 0.1f;
    } else {
        SetCrouch(controller, true);
        // The defaults 2 and 5 give 2, 3 or 4 seconds.
        controller.variables.coverTime = static_cast<float>(Random::Range(coverMin, coverMax));
    }
    AbortPendingAim(controller);
}

void TakeCoverAction::Act(EnemyAI::StateController& controller) {
    const float dt = Time::DeltaTime();
    if (!controller.reloading) controller.variables.waitInCoverTimer += dt;
    // Runs during a reload too, as EngageDecision measures the time without contact by it.
    controller.variables.blindEngageTimer += dt;
    if (!Crouching(controller)) return;

    // Turn on the spot towards the attended point; within 5 degrees the
    // rotation is left alone so the crouched body does not jitter.
    Transform& t = controller.GetTransform();
    Vector3 look = controller.personalTarget - t.Position();
    look.y = 0;
    // Rejects a zero direction, which has no heading, and the infinite one left when no point is
    // attended to; the negated test also catches NaN.
    if (!(look.SqrMagnitude() > 0) || !std::isfinite(look.SqrMagnitude())) return;
    const Quaternion heading = Quaternion::LookRotation(look);
    if (Quaternion::Angle(t.Rotation(), heading) > 5.0f)
        t.SetRotation(Quaternion::Slerp(t.Rotation(), heading, std::min(1.0f, 10.0f * dt)));
}

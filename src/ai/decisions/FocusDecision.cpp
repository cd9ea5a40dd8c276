#include "FocusDecision.h"

#include "ai/StateController.h"
#include "ai/decisions/SenseQuery.h"
#include "platform/scene/Fields.h"

void FocusDecision::VisitFields(FieldVisitor& v) {
    static constexpr EnumName<Sense> kSenses[] = {
        {"NEAR", Sense::NEAR}, {"PERCEPTION", Sense::PERCEPTION}, {"VIEW", Sense::VIEW}};
    v("sense", sense, kSenses);
    v("invalidateCoverSpot", invalidateCoverSpot);
    // `radius` is written at run time (OnEnableDecision), not authored.
}

void FocusDecision::OnEnableDecision(EnemyAI::StateController& controller) {
    switch (sense) {
        case Sense::NEAR: radius = controller.nearRadius; break;
        case Sense::PERCEPTION: radius = controller.perceptionRadius; break;
        case Sense::VIEW: radius = controller.viewRadius; break;
    }
}

namespace {
// What a focus sense found: nothing, the enemy known through being hurt, or
// the enemy found by the sphere (which also marks it and may give up cover).
enum Answer { kNone = 0, kKnown = 1, kFound = 2 };
}  // namespace

bool FocusDecision::Decide(EnemyAI::StateController& controller) {
    int held = kNone;
    if (SenseQuery::Held(controller, this, held) && (held != kFound || SenseQuery::EnemyIsLive(controller))) {
        if (held == kFound) Found(controller);
        return held != kNone;
    }
    int answer = kNone;
    // Being hurt tells the NPC where the shots come from; sight alone confirms it.
    if (sense != Sense::NEAR && controller.variables.feelAlert && !controller.BlockedSight())
        answer = kKnown;
    else if (SenseQuery::EnemyIsLive(controller) &&
             Focus(controller, SenseQuery::FirstTarget(controller, radius) != nullptr))
        answer = kFound;
    SenseQuery::Hold(controller, this, answer);
    return answer != kNone;
}

bool FocusDecision::Focus(EnemyAI::StateController& controller, bool hasTargets) const {
    if (!hasTargets || controller.BlockedSight() || !controller.aimTarget) return false;
    Found(controller);
    return true;
}

void FocusDecision::Found(EnemyAI::StateController& controller) const {
    if (invalidateCoverSpot) controller.SetCoverSpot(Vector3::positiveInfinity());
    controller.targetInSight = true;
    controller.personalTarget = controller.aimTarget->GetTransform().Position();
}

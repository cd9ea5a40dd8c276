#include "FocusDecision.h"

#include "ai/StateController.h"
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

bool FocusDecision::Decide(EnemyAI::StateController& controller) {
    // Being hurt tells the NPC where the shots come from; sight alone confirms it.
    if (sense != Sense::NEAR && controller.variables.feelAlert && !controller.BlockedSight()) return true;
    return CheckTargetsInRadius(controller, radius,
                                [this](EnemyAI::StateController& c, bool hasTargets, const std::vector<Collider*>& found) {
                                    return Focus(c, hasTargets, found);
                                });
}

bool FocusDecision::Focus(EnemyAI::StateController& controller, bool hasTargets,
                          const std::vector<Collider*>&) const {
    SceneObject* enemy = controller.aimTarget.Get();
    if (!hasTargets || controller.BlockedSight() || !enemy) return false;
    if (invalidateCoverSpot) controller.SetCoverSpot(Vector3::positiveInfinity());
    controller.targetInSight = true;
    controller.personalTarget = enemy->GetTransform().Position();
    return true;
}

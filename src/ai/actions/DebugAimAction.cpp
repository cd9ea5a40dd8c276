/*
 * Points the NPC at a spot ahead on entry, then moves that point onto its enemy whenever the
 * private hearing decision says yes. AimLines only reads the controller, so drawing changes
 * nothing.
 */
#include "DebugAimAction.h"

#include "ai/EnemyAnimation.h"
#include "ai/StateController.h"

void DebugAimAction::OnEnableAction(EnemyAI::StateController& c) {
    if (EnemyAI::EnemyAnimation* ea = c.enemyAnimation.Get()) ea->ActivatePendingAim();
    const Transform& t = c.GetTransform();
    c.personalTarget = t.Position() + t.Forward() * c.perceptionRadius;
}

void DebugAimAction::Act(EnemyAI::StateController& c) {
    // On a no, both sight flags and the attended point keep their earlier values.
    if (!hearDecision->Decide(c)) return;
    c.targetInSight = true;
    c.focusSight = true;
    // The alert is only taken when the NPC has a live enemy; that enemy may
    // have gone since.
    if (SceneObject* enemy = c.aimTarget.Get()) c.personalTarget = enemy->GetTransform().Position();
}

std::vector<DebugAimAction::Line> DebugAimAction::AimLines(const EnemyAI::StateController& c) {
    std::vector<Line> lines;
    EnemyAI::EnemyAnimation* ea = c.enemyAnimation.Get();
    SceneObject* muzzle = ea ? ea->gunMuzzle.Get() : nullptr;
    // Both lines start at the muzzle, so without one the list stays empty.
    if (!muzzle) return lines;
    const Transform& m = muzzle->GetTransform();
    lines.push_back({m.Position(), m.Position() - m.Right(), Color(1, 0, 0, 1)});
    if (SceneObject* enemy = c.aimTarget.Get())
        lines.push_back({m.Position(), enemy->GetTransform().Position(), Color(0, 1, 0, 1)});
    return lines;
}

/*
 * Gives the senses their shared checks and a small per-NPC memory of answers. A sense first asks
 * Held, runs its own query when that fails, and passes the result to Hold. The answers live in the
 * controller's heldSenses, keyed by the decision object, so NPCs sharing one decision keep
 * separate answers.
 */
#include "SenseQuery.h"

#include "ai/GeneralStats.h"
#include "ai/Retaliation.h"
#include "ai/StateController.h"
#include "health/HealthManager.h"
#include "platform/physics/Physics.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Time.h"

namespace SenseQuery {

bool EnemyIsLive(const EnemyAI::StateController& controller) {
    SceneObject* t = controller.aimTarget.Get();
    if (!t) return false;
    HealthManager* health = t->GetTransform().Root()->Owner().GetComponent<HealthManager>();
    // An enemy without a HealthManager counts as live.
    return !(health && health->dead);
}

Collider* FirstTarget(const EnemyAI::StateController& controller, float radius) {
    LayerMask mask = controller.generalStats ? controller.generalStats->targetMask : LayerMask();
    // An NPC fighting back at the player senses the player's layer too.
    mask = mask | EnemyAI::FightingBackMask(controller);
    return Physics::OverlapSphereFirst(controller.GetTransform().Position(), radius, mask);
}

namespace {
int EnemyId(const EnemyAI::StateController& controller) {
    SceneObject* enemy = controller.aimTarget.Get();
    // 0 stands for no enemy, so gaining or losing one also makes a held answer unusable.
    return enemy ? enemy->InstanceId() : 0;
}
// The second modulo keeps negative ids in 0 to 14: -4 gives 11, where a plain % gives -4.
int64_t Phase(int64_t n) { return (n % kHoldFrames + kHoldFrames) % kHoldFrames; }
}  // namespace

bool Held(const EnemyAI::StateController& controller, const EnemyAI::Decision* sense, int& answer) {
    if (!controller.optimized) return false;
    auto it = controller.heldSenses.find(sense);
    if (it == controller.heldSenses.end()) return false;
    const EnemyAI::StateController::HeldSense& held = it->second;
    const int64_t frame = Time::FrameCount();
    // An answer from frame 100 can serve up to frame 114 and has expired at 115.
    if (held.frame < 0 || frame - held.frame >= kHoldFrames || held.enemy != EnemyId(controller)) return false;
    // The NPC's own frame to ask again (a held answer from this very frame stands).
    if (frame != held.frame && Phase(frame) == Phase(controller.Owner().InstanceId())) return false;
    answer = held.answer;
    return true;
}

void Hold(EnemyAI::StateController& controller, const EnemyAI::Decision* sense, int answer) {
    if (!controller.optimized) return;
    controller.heldSenses[sense] = {Time::FrameCount(), EnemyId(controller), answer};
}

}  // namespace SenseQuery

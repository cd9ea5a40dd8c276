#include "EnemyChoice.h"

#include <algorithm>
#include <vector>

#include "ai/GroupIdentity.h"
#include "ai/GroupManager.h"
#include "ai/GroupRelations.h"
#include "ai/Retaliation.h"
#include "ai/StateController.h"
#include "ai/actions/PatrolAction.h"
#include "platform/nav/NavMesh.h"
#include "platform/scene/Random.h"

namespace EnemyAI {

bool ChooseEnemy(StateController& controller) {
    // An NPC the player hurt keeps fighting it; no draw is made meanwhile.
    if (KeepRetaliation(controller)) return true;
    GroupManager* groups = GroupManager::Instance;
    if (!groups) return false;
    std::vector<int> ids = groups->GetGroupIDs();
    if (ids.size() < 2) return false;
    const GroupIdentity* own = controller.GetComponent<GroupIdentity>();
    if (!own) return false;
    std::erase(ids, own->ID);
    // Only hostile groups are drawn (and neutral ones this NPC holds a grudge
    // against); an enemy that is no longer one is let go. With every pair
    // hostile nothing here runs, so the draw stays exactly as it always was.
    if (!GroupRelations::AllHostile()) {
        const SceneObject& self = controller.Owner();
        std::erase_if(ids, [&](int id) { return !GroupRelations::MayTarget(self, own->ID, id); });
        if (SceneObject* enemy = controller.aimTarget.Get())
            if (const GroupIdentity* theirs = enemy->GetComponent<GroupIdentity>())
                if (!GroupRelations::MayTarget(self, own->ID, theirs->ID)) controller.aimTarget = nullptr;
    }
    if (ids.empty()) return false;
    const int id = ids[Random::Range(0, static_cast<int>(ids.size()))];
    // A group whose members were all destroyed still took its turn in the draw.
    const std::vector<Ref<SceneObject>>& members = groups->GetGroup(id);
    if (members.empty()) return false;
    controller.aimTarget = members[Random::Range(0, static_cast<int>(members.size()))];
    return true;
}

namespace {
// One point of the cube around `centre`, its three draws in x, y, z order.
Vector3 DrawPoint(Vector3 centre) {
    const float r1 = Random::Value();
    const float r2 = Random::Value();
    const float r3 = Random::Value();
    return centre + Vector3((r1 - 0.5f) * kPatrolCubeSide, (r2 - 0.5f) * kPatrolCubeSide,
                            (r3 - 0.5f) * kPatrolCubeSide);
}
}  // namespace

void MakePatrolWayPoints(StateController& controller) {
    if (!controller.patrolWayPoints.empty()) return;
    const Vector3 p = controller.GetTransform().Position();
    // Without a navigation mesh there is nothing to fit the points to; the
    // agent cannot walk them anyway.
    const bool onMesh = NavMesh::IsBaked();
    // The bound is drawn anew before every pass, so after k passes the route
    // goes on with chance (6 - k) / 5.
    for (int i = 0; i < Random::Range(2, 7); ++i) {
        if (!onMesh) {
            controller.patrolWayPoints.push_back(DrawPoint(p));
            continue;
        }
        // The cube reaches well above and below the floor and past the
        // level's walls: each point is moved to the nearest walkable place,
        // drawn again when there is none within reach, and left out after a
        // few tries.
        for (int attempt = 0; attempt < kPatrolPointAttempts; ++attempt) {
            NavMeshHit hit;
            if (NavMesh::SamplePosition(DrawPoint(p), kPatrolPointReach, hit)) {
                controller.patrolWayPoints.push_back(hit.position);
                break;
            }
        }
    }
    // Nowhere to walk (an NPC far from any walkable ground): it stands guard.
    if (controller.patrolWayPoints.empty()) PatrolAction::AssignStandingRoute(controller);
}

}  // namespace EnemyAI

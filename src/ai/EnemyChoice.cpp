#include "EnemyChoice.h"

#include <algorithm>
#include <vector>

#include "ai/GroupIdentity.h"
#include "ai/GroupManager.h"
#include "ai/StateController.h"
#include "platform/scene/Random.h"

namespace EnemyAI {

bool ChooseEnemy(StateController& controller) {
    GroupManager* groups = GroupManager::Instance;
    if (!groups) return false;
    std::vector<int> ids = groups->GetGroupIDs();
    if (ids.size() < 2) return false;
    const GroupIdentity* own = controller.GetComponent<GroupIdentity>();
    if (!own) return false;
    std::erase(ids, own->ID);
    if (ids.empty()) return false;
    const int id = ids[Random::Range(0, static_cast<int>(ids.size()))];
    // A group whose members were all destroyed still took its turn in the draw.
    const std::vector<Ref<SceneObject>>& members = groups->GetGroup(id);
    if (members.empty()) return false;
    controller.aimTarget = members[Random::Range(0, static_cast<int>(members.size()))];
    return true;
}

void MakePatrolWayPoints(StateController& controller) {
    if (!controller.patrolWayPoints.empty()) return;
    const Vector3 p = controller.GetTransform().Position();
    // The bound is drawn anew before every pass, so after k points the route
    // goes on with chance (6 - k) / 5.
    for (int i = 0; i < Random::Range(2, 7); ++i) {
        const float r1 = Random::Value();
        const float r2 = Random::Value();
        const float r3 = Random::Value();
        controller.patrolWayPoints.push_back(p + Vector3((r1 - 0.5f) * 100.0f, (r2 - 0.5f) * 100.0f, (r3 - 0.5f) * 100.0f));
    }
}

}  // namespace EnemyAI

/*
 * Forwards the static mesh queries to the data of the current NavigationSystem. The output is
 * reset before any check, so a failed call does not leave an earlier result behind.
 */
#include "platform/nav/NavMesh.h"

#include "platform/nav/NavMeshData.h"
#include "platform/nav/NavigationSystem.h"

float NavPath::Length() const {
    float len = 0;
    // Looking back from 1 avoids size() - 1, which would wrap round for an empty list.
    for (size_t i = 1; i < corners.size(); ++i) len += Vector3::Distance(corners[i - 1], corners[i]);
    return len;
}

bool NavMesh::SamplePosition(Vector3 point, float maxDistance, NavMeshHit& hit) {
    hit = NavMeshHit{};
    NavigationSystem* nav = NavigationSystem::Current();
    if (!nav || !nav->Data() || !point.IsFinite()) return false;
    return nav->Data()->Sample(point, maxDistance, hit);
}

bool NavMesh::CalculatePath(Vector3 from, Vector3 to, NavPath& path) {
    path.Clear();
    NavigationSystem* nav = NavigationSystem::Current();
    if (!nav || !nav->Data() || !from.IsFinite() || !to.IsFinite()) return false;
    return nav->Data()->Path(from, to, path);
}

bool NavMesh::IsBaked() {
    NavigationSystem* nav = NavigationSystem::Current();
    return nav && nav->HasMesh();
}

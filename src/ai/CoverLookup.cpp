#include "CoverLookup.h"

#include <cmath>
#include <limits>

#include "ai/GeneralStats.h"
#include "ai/StateController.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Engine.h"

namespace EnemyAI {

namespace {
void CollectInLayerMask(SceneObject& o, uint32_t mask, std::vector<SceneObject*>& out) {
    if (!o.ActiveInHierarchy()) return;
    if (((1u << o.Layer()) | mask) == mask) out.push_back(&o);
    for (int i = 0; i < o.ChildCount(); ++i) CollectInLayerMask(*o.Child(i), mask, out);
}

// The first collider of the object itself, which a spot's line of sight must meet first.
Collider* FirstCollider(SceneObject& o) { return o.GetComponent<Collider>(); }
}  // namespace

std::vector<SceneObject*> CoverLookup::GetObjectsInLayerMask(int layerMask) {
    std::vector<SceneObject*> out;
    Engine& e = Engine::Get();
    for (Scene* s : {&e.ActiveScene(), &e.PersistentRoot()})
        for (int i = 0; i < s->RootCount(); ++i) CollectInLayerMask(*s->Root(i), static_cast<uint32_t>(layerMask), out);
    return out;
}

void CoverLookup::Setup(LayerMask coverMask) {
    for (SceneObject* c : GetObjectsInLayerMask(static_cast<int>(coverMask.value))) {
        covers.emplace_back(c);
        allCoverSpots.push_back(GetSpots(*c, coverMask));
        coverHashCodes.push_back(c->InstanceId());
    }
}

std::vector<Vector3> CoverLookup::GetSpots(SceneObject& go, LayerMask obstacleMask) {
    std::vector<Vector3> spots;
    Transform& t = go.GetTransform();
    const Vector3 fwd = t.Forward(), right = t.Right(), s = t.LocalScale();
    MeshCollider* mesh = go.GetComponent<MeshCollider>();
    for (Collider* k : go.GetComponents<Collider>()) {
        Bounds b = k->WorldBounds();
        const Vector3 C = b.center, E = b.extents;
        Vector3 F = fwd * (s.z / 2), R = right * (s.x / 2);
        if (mesh) {
            // Feel for the mesh's real faces from outside, along each axis.
            Vector3 me = mesh->WorldBounds().extents;
            float L = me.z + me.x;
            RaycastHit hit;
            if (Physics::Raycast(C + fwd * L, -fwd, hit, L, obstacleMask)) F = hit.point - C;
            if (Physics::Raycast(C + right * L, -right, hit, L, obstacleMask)) R = hit.point - C;
        } else if (s == Vector3(1, 1, 1)) {
            F = fwd * E.z;
            R = right * E.x;
        }
        const Vector3 f = F * 0.75f, r = R * 0.75f;
        const float range = 2 * E.y;
        const Vector3 points[12] = {C + R + f, C + F + r, C + F,     C + F - r, C - R + f, C + R,
                                    C + R - f, C - F + r, C - F,     C - F - r, C - R - f, C - R};
        for (const Vector3& p : points) ProcessPoint(spots, p, 0, range);
    }
    return spots;
}

void CoverLookup::ProcessPoint(std::vector<Vector3>& ls, Vector3 naivePoint, float, float range) {
    NavMeshHit hit;
    if (NavMesh::SamplePosition(naivePoint, range, hit)) ls.push_back(hit.position);
}

bool CoverLookup::TargetInPath(Vector3 origin, Vector3 spot, Vector3 target, float angle) {
    Vector3 a = target - origin, b = spot - origin;
    float between = 0;
    if (a.Magnitude() >= 1e-5f && b.Magnitude() >= 1e-5f) between = Vector3::Angle(a, b);
    return between <= angle && a.SqrMagnitude() <= b.SqrMagnitude();
}

std::pair<int, float> CoverLookup::FilterSpots(StateController& controller) {
    filteredSpots.clear();
    int bestHash = -1;
    float bestKey = std::numeric_limits<float>::infinity();
    const Vector3 T = controller.personalTarget;
    const Vector3 P = controller.GetTransform().Position();
    const LayerMask coverMask = controller.generalStats ? controller.generalStats->coverMask : LayerMask();
    const float viewRadiusSq = controller.viewRadius * controller.viewRadius;
    for (size_t i = 0; i < covers.size(); ++i) {
        SceneObject* cover = covers[i].Get();
        if (!cover || !cover->ActiveSelf() || coverHashCodes[i] == controller.coverHash) continue;
        Collider* own = FirstCollider(*cover);
        for (const Vector3& p : allCoverSpots[i]) {
            Vector3 d = T - p;
            if (d.SqrMagnitude() > viewRadiusSq) continue;
            float length = d.Magnitude();
            RaycastHit hit;
            // The spot counts only when its own cover stands between it and the target.
            if (length <= 0 || !Physics::Raycast(p, d / length, hit, length, coverMask)) continue;
            if (hit.collider != own) continue;
            if (TargetInPath(P, p, T, controller.viewAngle * 0.25f)) continue;
            float key = (P - p).SqrMagnitude();
            if (!filteredSpots.emplace(key, p).second) continue;
            if (key < bestKey) {
                bestKey = key;
                bestHash = coverHashCodes[i];
            }
        }
    }
    return {bestHash, bestKey};
}

std::pair<int, Vector3> CoverLookup::GetBestCoverSpot(StateController& controller) {
    auto [hash, key] = FilterSpots(controller);
    if (filteredSpots.empty()) return {-1, Vector3::positiveInfinity()};
    return {hash, filteredSpots[key]};
}

}  // namespace EnemyAI

#include "CoverLookup.h"

#include <algorithm>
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

// Whether the segment from `a` to `b` passes through the box (slab test),
// and where it leaves it (`exit`, as a fraction of the segment). A segment
// that misses a collider's bounding box cannot strike the collider, and one
// that does strikes it before it leaves the box.
bool SegmentMeetsBox(Vector3 a, Vector3 b, const Bounds& box, float& exit) {
    const Vector3 lo = box.min(), hi = box.max();
    float t0 = 0, t1 = 1;
    const float from[3] = {a.x, a.y, a.z}, to[3] = {b.x, b.y, b.z};
    const float mn[3] = {lo.x, lo.y, lo.z}, mx[3] = {hi.x, hi.y, hi.z};
    for (int k = 0; k < 3; ++k) {
        float d = to[k] - from[k];
        if (std::fabs(d) < 1e-9f) {
            if (from[k] < mn[k] || from[k] > mx[k]) return false;
            continue;
        }
        float u = (mn[k] - from[k]) / d, v = (mx[k] - from[k]) / d;
        if (u > v) std::swap(u, v);
        t0 = std::max(t0, u);
        t1 = std::min(t1, v);
        if (t0 > t1) return false;
    }
    exit = t1;
    return true;
}
}  // namespace

std::vector<SceneObject*> CoverLookup::GetObjectsInLayerMask(int layerMask) {
    std::vector<SceneObject*> out;
    Engine& e = Engine::Get();
    for (Scene* s : {&e.ActiveScene(), &e.PersistentRoot()})
        for (int i = 0; i < s->RootCount(); ++i) CollectInLayerMask(*s->Root(i), static_cast<uint32_t>(layerMask), out);
    return out;
}

void CoverLookup::Setup(LayerMask coverMask) {
    if (!NavMesh::IsBaked()) {
        pending = true;
        pendingMask = coverMask;
        return;
    }
    Build(coverMask);
}

CoverLookup& CoverLookup::Built() {
    if (pending && NavMesh::IsBaked()) {
        pending = false;
        Build(pendingMask);
    }
    return *this;
}

void CoverLookup::Build(LayerMask coverMask) {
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
    Built();
    filteredSpots.clear();
    const Vector3 T = controller.personalTarget;
    const Vector3 P = controller.GetTransform().Position();
    const LayerMask coverMask = controller.generalStats ? controller.generalStats->coverMask : LayerMask();
    const float viewRadiusSq = controller.viewRadius * controller.viewRadius;
    // Spots that pass the cheap tests, with what the line-of-sight test needs.
    candidates.clear();
    for (size_t i = 0; i < covers.size(); ++i) {
        SceneObject* cover = covers[i].Get();
        if (!cover || !cover->ActiveSelf() || coverHashCodes[i] == controller.coverHash) continue;
        Collider* own = FirstCollider(*cover);
        if (!own) continue;
        const Bounds ownBox = own->WorldBounds();
        for (const Vector3& p : allCoverSpots[i]) {
            Vector3 d = T - p;
            if (d.SqrMagnitude() > viewRadiusSq) continue;
            if (TargetInPath(P, p, T, controller.viewAngle * 0.25f)) continue;
            float exit = 0;
            if (!SegmentMeetsBox(p, T, ownBox, exit)) continue;
            candidates.push_back({(P - p).SqrMagnitude(), static_cast<int>(candidates.size()), p, own,
                                  coverHashCodes[i], exit});
        }
    }
    // The answer is the nearest acceptable spot (the first found among equal
    // distances), so the line-of-sight rays go out nearest first and stop at
    // the first spot that passes: usually one or two rays instead of one per spot.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.key != b.key ? a.key < b.key : a.order < b.order;
    });
    for (const Candidate& c : candidates) {
        Vector3 d = T - c.spot;
        float length = d.Magnitude();
        RaycastHit hit;
        // The spot counts only when its own cover is the first thing the line
        // to the target strikes. Struck at all, the cover is struck inside its
        // box, so the ray need go no further than where the line leaves it.
        if (length <= 0 || !Physics::Raycast(c.spot, d / length, hit, length * c.exit, coverMask)) continue;
        if (hit.collider != c.own) continue;
        filteredSpots.emplace(c.key, c.spot);
        return {c.hash, c.key};
    }
    return {-1, std::numeric_limits<float>::infinity()};
}

std::pair<int, Vector3> CoverLookup::GetBestCoverSpot(StateController& controller) {
    auto [hash, key] = FilterSpots(controller);
    if (filteredSpots.empty()) return {-1, Vector3::positiveInfinity()};
    return {hash, filteredSpots[key]};
}

}  // namespace EnemyAI

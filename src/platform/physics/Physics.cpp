// The query facade: ray casts, sphere and box sweeps, sphere overlaps.
#include "platform/physics/Physics.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "WorldImpl.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneObject.h"

SceneObject* RaycastHit::Object() const { return collider ? &collider->Owner() : nullptr; }

namespace {

// Decides what a query may report, in two stages: ObjectMayHit cheaply discards whole collision
// objects, then Accept settles the individual collider behind a hit.
struct Filter {
    LayerMask mask;
    bool triggers;
    // Colliders that overlap the cast where it starts.
    const std::unordered_set<const Collider*>* ignore = nullptr;

    bool ObjectMayHit(const btCollisionObject* o) const {
        auto* a = static_cast<const Actor*>(o->getUserPointer());
        if (!a) return false;
        if (a->trigger && !triggers) return false;
        if (a->single) return mask.Contains(a->single->collider->Owner().Layer());
        // The parts of a body can sit on different layers, so the mask cannot rule out the object
        // as a whole. Accept checks it part by part.
        return a->body && !a->body->parts.empty();
    }
    // Finds the collider behind a hit and returns null if the query must not see it. The switch,
    // trigger flag and layer are read from the collider now, so a change counts even before the
    // simulation has taken it up.
    Collider* Accept(const btCollisionObject* o, int childIndex) const {
        auto* a = static_cast<const Actor*>(o->getUserPointer());
        if (!a) return nullptr;
        Collider* c = a->ColliderAt(childIndex);
        if (!c || !c->IsActiveAndEnabled()) return nullptr;
        if (c->IsTrigger() && !triggers) return nullptr;
        if (!mask.Contains(c->Owner().Layer())) return nullptr;
        if (ignore && ignore->count(c)) return nullptr;
        return c;
    }
};

// The convex shape and world pose of a collider as the world holds it.
bool ConvexOf(const Collider& c, const btConvexShape*& shape, btTransform& pose) {
    // A collider that is out of the world, has no built shape or has a concave one gives false,
    // and callers must then use another method or skip the test.
    ColliderState* cs = c.WorldState();
    if (!cs || !cs->built.shape || !cs->built.shape->isConvex()) return false;
    shape = static_cast<const btConvexShape*>(cs->built.shape.get());
    // A part of a body has no world pose of its own: it is the body's transform times the part's
    // place in the body. The order of the product matters.
    if (cs->childIndex >= 0 && cs->body && cs->body->rb)
        pose = cs->body->rb->getWorldTransform() * cs->childLocal;
    else if (cs->object)
        pose = cs->object->getWorldTransform();
    else
        return false;
    return true;
}

bool ContainsPoint(const Collider& c, Vector3 p) {
    const btConvexShape* shape;
    btTransform pose;
    if (!ConvexOf(c, shape, pose)) return false;
    btGjkEpaSolver2::sResults r;
    // The point is treated as a sphere of radius zero. Only a negative distance counts, so a point
    // exactly on the surface is not inside.
    return btGjkEpaSolver2::SignedDistance(ToBt(p), 0.0f, shape, pose, r) < 0.0f;
}

// Turns unusable lengths into the longest cast: 0, -3, NaN and infinity all become
// kMaxCastDistance, while 5 stays 5. Zero therefore does not mean a cast of no length.
float CastLength(float maxDistance) {
    if (!std::isfinite(maxDistance) || maxDistance <= 0.0f || maxDistance > Physics::kMaxCastDistance)
        return Physics::kMaxCastDistance;
    return maxDistance;
}

WorldImpl* ReadyWorld() {
    PhysicsWorld* w = PhysicsWorld::Current();
    if (!w) return nullptr;
    // Must come before the query reads the broadphase or any collider record, so that pending
    // structural changes are in place. Callers turn a null world into an empty result.
    w->SyncStructure();
    return &w->Impl();
}

RaycastHit MakeHit(Collider* c, Vector3 point, Vector3 normal, float distance) {
    RaycastHit h;
    h.collider = c;
    h.body = c->AttachedBody();
    h.point = point;
    h.normal = normal.Normalized();
    h.distance = distance;
    return h;
}

// Keeps the nearest hit per collider, or only the nearest of all.
struct HitSet {
    bool closestOnly = false;
    std::vector<RaycastHit> hits;
    std::unordered_map<const Collider*, size_t> index;
    void Add(const RaycastHit& h) {
        // In this mode a single slot is kept and the index map is not used. A tie keeps the hit
        // that came first.
        if (closestOnly) {
            if (hits.empty()) hits.push_back(h);
            else if (h.distance < hits[0].distance) hits[0] = h;
            return;
        }
        // The map holds each collider's position in `hits`. A new collider gets the current size,
        // which is the slot the push below fills; a known one has its stored hit replaced only by
        // a nearer one.
        auto [it, fresh] = index.try_emplace(h.collider, hits.size());
        if (fresh) hits.push_back(h);
        else if (h.distance < hits[it->second].distance) hits[it->second] = h;
    }
    // Moves the hits out, so the set is used up afterwards. Hits at equal distance come in no
    // particular order.
    std::vector<RaycastHit> Sorted() {
        std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
        return std::move(hits);
    }
};

// Receives the hits of the library's ray test. The ray cast also uses its filter, hit set and
// closest fraction for shapes it measures itself, so both ways of measuring share one result.
struct RayCallback : btCollisionWorld::RayResultCallback {
    Filter filter;
    Vector3 origin, dir;
    float length;
    bool closestOnly;
    HitSet set;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.ObjectMayHit(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound shape the library puts the child's number in the triangle index. Without
        // local shape info there is no child, which -1 stands for.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = filter.Accept(r.m_collisionObject, child);
        // Handing back the fraction unchanged keeps the ray at its current length, so a collider
        // that is filtered out does not hide those behind it.
        if (!c) return m_closestHitFraction;
        float distance = r.m_hitFraction * length;
        // A ray that starts inside a convex shape does not see it.
        if (distance < 1e-3f && ContainsPoint(*c, origin)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        Vector3 normal = FromBt(n);
        // Reported normals face back along the ray, whichever side of the surface the library
        // described.
        if (Vector3::Dot(normal, dir) > 0) normal = -normal;
        set.Add(MakeHit(c, origin + dir * distance, normal, distance));
        m_collisionObject = r.m_collisionObject;
        // Shortening the ray lets the library skip anything farther. When all hits are wanted the
        // fraction stays at its starting value, so colliders farther along are still reported.
        if (closestOnly) m_closestHitFraction = r.m_hitFraction;
        return m_closestHitFraction;
    }
};

// The counterpart of the ray callback for a moving convex shape. It has no inside test of its own,
// because the filter's ignore set already holds whatever the shape overlapped at the start.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    Filter filter;
    Vector3 origin, dir;
    float length;
    bool closestOnly;
    HitSet set;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.ObjectMayHit(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = filter.Accept(r.m_hitCollisionObject, child);
        if (!c) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        Vector3 normal = FromBt(n);
        if (Vector3::Dot(normal, dir) > 0) normal = -normal;
        // This is how far the shape's origin travels, not the distance to the contact point: a
        // sphere of radius 1 moving towards a wall 10 away reports 9.
        float distance = r.m_hitFraction * length;
        // Despite its name, the hit point of a convex sweep is already in world space, so it needs
        // no transform.
        set.Add(MakeHit(c, FromBt(r.m_hitPointLocal), normal, distance));
        if (closestOnly) m_closestHitFraction = r.m_hitFraction;
        return m_closestHitFraction;
    }
};

// Collects the colliders that a probe object touches. `found` removes duplicates and answers
// lookups, while `ordered` keeps the order of discovery.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    Filter filter;
    const btCollisionObject* probe = nullptr;
    float tolerance = 0.0f;  // separation up to this counts
    std::unordered_set<const Collider*> found;
    std::vector<Collider*> ordered;
    bool stopAtFirst = false;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (stopAtFirst && !ordered.empty()) return false;
        return filter.ObjectMayHit(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // The library may pass the pair in either order, so the side that is not the probe has to
        // be worked out before its child index is chosen.
        bool probeFirst = w0->getCollisionObject() == probe;
        const btCollisionObject* other = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        int child = probeFirst ? index1 : index0;
        // The distance is positive for a gap and negative for an overlap. With the default
        // tolerance of 0 surfaces that just touch count; a negative tolerance demands real
        // penetration.
        if (cp.getDistance() > tolerance) return 0;
        Collider* c = filter.Accept(other, child);
        // One collider can produce several contact points, and only the first of them adds it to
        // the list.
        if (c && found.insert(c).second) ordered.push_back(c);
        return 0;
    }
};

// Colliders the shape already overlaps at `pose` (for casts to ignore).
std::unordered_set<const Collider*> StartOverlaps(WorldImpl& w, btCollisionShape& shape, const btTransform& pose,
                                                  const Filter& f) {
    // The probe exists only for this test and is not added to the world. It borrows the caller's
    // shape, which must outlive the call.
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(pose);
    OverlapCallback cb;
    cb.filter = f;
    cb.probe = &probe;
    // An overlap must be deeper than 0.0001 to be ignored. A sphere just resting on a floor, at
    // distance 0, does not ignore it, so a downward sweep can still report the floor.
    cb.tolerance = -1e-4f;
    w.world.contactTest(&probe, cb);
    return std::move(cb.found);
}

// Normalises the direction in place, so after a true result the caller's vector has unit length
// and cast parameters are distances. A direction that normalises to zero is refused.
bool GoodDirection(Vector3& dir) {
    if (!dir.IsFinite()) return false;
    dir = dir.Normalized();
    return !(dir == Vector3());
}

// Where a ray, in the shape's own frame, first enters a box, sphere or
// capsule: `t` along the unit direction and the outward normal there. A ray
// that starts inside the shape does not see it, as with every other shape.
// False for other shapes (`measured` then stays false).
struct ShapeHit {
    bool measured = false;
    bool hit = false;
    float t = 0;
    btVector3 normal;
};

// Solves for the first point at distance r from the centre; `d` must have unit length. From (-5,
// 0, 0) along +x towards a unit sphere at the origin, c is 24, b is -5 and disc is 1, so t is 4
// and the normal is (-1, 0, 0).
bool RaySphere(const btVector3& o, const btVector3& d, const btVector3& centre, float r, float& t, btVector3& n) {
    const btVector3 m = o - centre;
    const float c = m.length2() - r * r;
    if (c < 0) return false;  // starts inside
    const float b = m.dot(d);
    if (b > 0) return false;  // outside and moving away
    const float disc = b * b - c;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    // With the origin outside and moving closer, the root can fall below zero only through
    // rounding.
    if (t < 0) t = 0;
    n = (m + d * t) / r;
    return true;
}

ShapeHit RayShape(const btConvexShape& shape, const btTransform& pose, const btVector3& worldOrigin,
                  const btVector3& worldDir) {
    ShapeHit h;
    // The pose only rotates and moves, so a distance along the ray is the same in the shape's
    // frame as in the world. The direction is rotated but not shifted.
    const btVector3 o = pose.invXform(worldOrigin);
    const btVector3 d = pose.getBasis().transpose() * worldDir;
    btVector3 n(0, 0, 0);
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE: {
            h.measured = true;
            h.hit = RaySphere(o, d, btVector3(0, 0, 0), static_cast<const btSphereShape&>(shape).getRadius(), h.t, n);
            break;
        }
        case BOX_SHAPE_PROXYTYPE: {
            h.measured = true;
            // The library keeps a box's extents reduced by its margin; this call gives the full
            // half size.
            const btVector3 e = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            if (std::abs(o.x()) < e.x() && std::abs(o.y()) < e.y() && std::abs(o.z()) < e.z()) break;  // inside
            // Each axis narrows the stretch of ray that lies between its two faces, and the box is
            // hit if some stretch is left. From x = -5 along +x, a box of half size 1 gives t0 = 4
            // and t1 = 6, so the ray enters at 4.
            float near = 0, far = Physics::kMaxCastDistance * 2;
            int axis = -1;
            bool miss = false;
            for (int i = 0; i < 3 && !miss; ++i) {
                // The ray runs parallel to these two faces, so dividing would be meaningless. It
                // can only miss if it starts outside them.
                if (std::abs(d[i]) < 1e-12f) {
                    miss = std::abs(o[i]) > e[i];
                    continue;
                }
                float t0 = (-e[i] - o[i]) / d[i], t1 = (e[i] - o[i]) / d[i];
                if (t0 > t1) std::swap(t0, t1);
                // `near` starts at 0, so only a face entered ahead of the origin is recorded. For
                // a box behind the ray, `far` turns negative and the test reports a miss.
                if (t0 > near) {
                    near = t0;
                    axis = i;
                }
                far = std::min(far, t1);
                miss = near > far;
            }
            // `axis` is still -1 when no face was entered at a positive distance, and then there
            // is no normal to report.
            if (miss || axis < 0) break;
            // The entered face looks against the travel on that axis: moving along +x, the normal
            // is -x.
            n[axis] = d[axis] > 0 ? -1.0f : 1.0f;
            h.hit = true;
            h.t = near;
            break;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            h.measured = true;
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            const int up = capsule.getUpAxis();
            // `half` reaches from the middle to a cap's centre, so the caps extend a further
            // radius beyond it.
            const float half = capsule.getHalfHeight(), r = capsule.getRadius();
            // Inside: nearer than the radius to the axis segment.
            btVector3 onAxis(0, 0, 0);
            onAxis[up] = std::clamp(o[up], -half, half);
            if ((o - onAxis).length2() < r * r) break;
            // Negative means nothing found yet, as accepted distances are zero or more.
            float best = -1;
            // The side: the infinite cylinder, kept where it lies between the caps.
            btVector3 o2 = o, d2 = d;
            // Dropping the component along the capsule's axis leaves a ray against a circle.
            o2[up] = 0;
            d2[up] = 0;
            const float a = d2.length2();
            // A ray along the axis has no sideways movement and can enter only through a cap; this
            // also avoids dividing by zero below.
            if (a > 1e-12f) {
                const float b = o2.dot(d2), c = o2.length2() - r * r;
                const float disc = b * b - a * c;
                if (disc >= 0) {
                    // `d2` is not a unit vector, so `a` stays in the formula. With r = 1, a start
                    // 5 to the side and a sideways speed of 0.5, a is 0.25, b is -2.5 and disc is
                    // 0.25, giving t = 8.
                    const float t = (-b - std::sqrt(disc)) / a;
                    const float along = o[up] + d[up] * t;
                    // A hit on the endless cylinder beyond the cap centres is not on the capsule;
                    // the cap tests below cover those ends.
                    if (t >= 0 && along >= -half && along <= half) {
                        best = t;
                        n = o2 + d2 * t;
                        n /= r;
                    }
                }
            }
            // The rounded ends.
            for (float sign : {-1.0f, 1.0f}) {
                btVector3 cap(0, 0, 0);
                cap[up] = sign * half;
                float t;
                btVector3 capNormal;
                // Whole spheres can be tested because their inner halves lie within the capsule,
                // so they cannot give an entry nearer than the true one. The nearest candidate
                // wins.
                if (RaySphere(o, d, cap, r, t, capNormal) && (best < 0 || t < best)) {
                    best = t;
                    n = capNormal;
                }
            }
            if (best < 0) break;
            h.hit = true;
            h.t = best;
            break;
        }
        // `measured` is still false here, which tells the caller to let the library test the
        // shape.
        default: return h;
    }
    // A normal is a direction, so it is rotated into the world but not moved.
    if (h.hit) h.normal = pose.getBasis() * n;
    return h;
}

// Where a ray enters a box from `lo` to `hi` (0 when it starts inside);
// false when it misses it or enters beyond `limit`.
bool RayEntersBox(const btVector3& o, const btVector3& invDir, const btVector3& lo, const btVector3& hi, float limit,
                  float& entry) {
    // `invDir` holds one over each direction component, worked out once per ray because this runs
    // for many tree nodes. A zero component makes it infinite, and the comparisons still work.
    float near = 0, far = limit;
    for (int i = 0; i < 3; ++i) {
        float t0 = (lo[i] - o[i]) * invDir[i], t1 = (hi[i] - o[i]) * invDir[i];
        if (t0 > t1) std::swap(t0, t1);
        // A ray parallel to a slab and outside it gives inf/-inf or NaN here.
        if (std::isnan(t0) || std::isnan(t1)) {
            // NaN is zero times infinity: the ray runs parallel to the slab and starts exactly on
            // one of its planes. Such an axis puts no bound on the stretch.
            if (o[i] < lo[i] || o[i] > hi[i]) return false;
            continue;
        }
        near = std::max(near, t0);
        far = std::min(far, t1);
        if (near > far) return false;
    }
    entry = near;
    return true;
}

// Rays walk the broadphase themselves, nearer branches first, and measure
// boxes, spheres and capsules (what ragdolls, props and most scenery are
// made of) directly; other shapes (triangle meshes, hulls) get the physics
// library's own ray test. A ray after the nearest hit stops looking past it.
std::vector<RaycastHit> CastRay(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask,
                            QueryTriggers triggers, bool closestOnly) {
    WorldImpl* w = ReadyWorld();
    // GoodDirection also normalises `direction`, so it has to run before the callback and the
    // vectors below copy it.
    if (!w || !origin.IsFinite() || !GoodDirection(direction)) return {};
    RayCallback cb;
    cb.filter = {mask, triggers == QueryTriggers::Collide};
    cb.origin = origin;
    cb.dir = direction;
    cb.length = CastLength(maxDistance);
    cb.closestOnly = closestOnly;
    cb.set.closestOnly = closestOnly;
    // Mesh triangles are one-sided for rays, so a ray from inside closed
    // scenery does not stop at its own walls.
    cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;

    const btVector3 o = ToBt(origin), d = ToBt(direction);
    const btVector3 invDir(1.0f / d.x(), 1.0f / d.y(), 1.0f / d.z());
    // The end point lies exactly `length` away, which is what lets fractions from the library be
    // turned into distances by multiplying with it.
    const btTransform from(btQuaternion::getIdentity(), o), to(btQuaternion::getIdentity(), o + d * cb.length);
    // How far a hit may still lie: the whole ray, or up to the nearest hit so far.
    auto limit = [&] { return closestOnly ? cb.m_closestHitFraction * cb.length : cb.length; };
    // Tests one candidate object and adds its accepted hits to the callback's set. Its parts are
    // measured one by one until one needs the library.
    auto measure = [&](const btCollisionObject* object) {
        if (!cb.filter.ObjectMayHit(object)) return;
        auto* actor = static_cast<const Actor*>(object->getUserPointer());
        // A collider without a body is its own object and counts as one part. A body's object is
        // walked through all its parts, whose positions serve as child indices.
        const int parts = actor->single ? 1 : static_cast<int>(actor->body->parts.size());
        for (int i = 0; i < parts; ++i) {
            Collider* collider = cb.filter.Accept(object, actor->single ? -1 : i);
            if (!collider) continue;
            const btConvexShape* shape;
            btTransform pose;
            ShapeHit h;
            if (ConvexOf(*collider, shape, pose)) h = RayShape(*shape, pose, o, d);
            if (!h.measured) {
                // Something the library must measure: the whole object goes to
                // it once, and it reports whichever parts the ray meets.
                btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(object),
                                                object->getCollisionShape(), object->getWorldTransform(), cb);
                // The library has now covered the remaining parts too. Parts measured earlier may
                // be reported a second time, which the hit set absorbs by keeping the nearer hit.
                return;
            }
            if (!h.hit || h.t > limit()) continue;
            Vector3 normal = FromBt(h.normal);
            if (Vector3::Dot(normal, direction) > 0) normal = -normal;
            cb.set.Add(MakeHit(collider, origin + direction * h.t, normal, h.t));
            // Stored as a fraction because the library's test reads the same field: a hit at 10 on
            // a ray of 40 gives 0.25, and both `limit` and later library tests then stop at 10.
            if (closestOnly) cb.m_closestHitFraction = h.t / cb.length;
        }
    };

    // A tree node still to be visited, with the distance at which the ray enters its box.
    struct Pending {
        const btDbvtNode* node;
        float entry;
    };
    std::vector<Pending> stack;
    // The broadphase keeps separate trees for moving and fixed objects. Both share the same limit,
    // so a near hit in the first prunes the second.
    for (const btDbvt& set : w->broadphase.m_sets) {
        if (!set.m_root) continue;
        float entry;
        if (!RayEntersBox(o, invDir, set.m_root->volume.Mins(), set.m_root->volume.Maxs(), limit(), entry)) continue;
        stack.clear();
        stack.push_back({set.m_root, entry});
        while (!stack.empty()) {
            const Pending p = stack.back();
            stack.pop_back();
            // The limit may have shrunk since this node was pushed, so it is checked again before
            // any work is done on it.
            if (p.entry > limit()) continue;
            if (!p.node->isinternal()) {
                // A leaf's data is the broadphase proxy, whose client object is the collision
                // object itself.
                auto* proxy = static_cast<const btBroadphaseProxy*>(p.node->data);
                measure(static_cast<const btCollisionObject*>(proxy->m_clientObject));
                continue;
            }
            Pending child[2];
            int n = 0;
            for (const btDbvtNode* c : p.node->childs) {
                // A child that the ray misses, or enters beyond the nearest hit, is dropped here
                // with everything below it.
                if (RayEntersBox(o, invDir, c->volume.Mins(), c->volume.Maxs(), limit(), entry)) child[n++] = {c, entry};
            }
            // The nearer branch goes on top, so it is walked first.
            if (n == 2 && child[0].entry < child[1].entry) std::swap(child[0], child[1]);
            for (int i = 0; i < n; ++i) stack.push_back(child[i]);
        }
    }
    return cb.set.Sorted();
}

std::vector<RaycastHit> Sweep(btConvexShape& shape, Vector3 origin, Quaternion rotation, Vector3 direction,
                              float maxDistance, LayerMask mask, QueryTriggers triggers, bool closestOnly) {
    WorldImpl* w = ReadyWorld();
    if (!w || !origin.IsFinite() || !GoodDirection(direction)) return {};
    Filter f{mask, triggers == QueryTriggers::Collide};
    btTransform from = ToBt(origin, rotation);
    // Found before the sweep starts, with the same mask and trigger rule. Without this set, a
    // shape that begins inside a collider could be stopped by it at once.
    std::unordered_set<const Collider*> ignore = StartOverlaps(*w, shape, from, f);
    SweepCallback cb;
    cb.filter = f;
    // Points at the local set above, which outlives the sweep that reads it.
    cb.filter.ignore = &ignore;
    cb.origin = origin;
    cb.dir = direction;
    cb.length = CastLength(maxDistance);
    cb.closestOnly = closestOnly;
    cb.set.closestOnly = closestOnly;
    // Both ends have the same rotation, so the shape slides without turning.
    btTransform to = ToBt(origin + direction * cb.length, rotation);
    w->world.convexSweepTest(&shape, from, to, cb, 0.0f);
    return cb.set.Sorted();
}

// Relies on the list being sorted by distance. On a miss `hit` is left untouched.
bool First(std::vector<RaycastHit> hits, RaycastHit& hit) {
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

// Refuses non-finite parts and a quaternion too short to give a rotation; the limit is on the
// squared length, so about 0.000001 in length.
bool GoodQuaternion(Quaternion q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
           Quaternion::Dot(q, q) > 1e-12f;
}

}  // namespace

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                      QueryTriggers triggers) {
    return First(CastRay(origin, direction, maxDistance, mask, triggers, true), hit);
}

bool Physics::Raycast(const ::Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask, QueryTriggers triggers) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, mask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask,
                                            QueryTriggers triggers) {
    return CastRay(origin, direction, maxDistance, mask, triggers, false);
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                         LayerMask mask, QueryTriggers triggers) {
    // The finite test is needed as well, since infinity would pass the comparison with zero.
    if (!std::isfinite(radius) || radius <= 0) return false;
    btSphereShape s(radius);
    return First(Sweep(s, origin, Quaternion::identity(), direction, maxDistance, mask, triggers, true), hit);
}

std::vector<RaycastHit> Physics::SphereCastAll(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                               LayerMask mask, QueryTriggers triggers) {
    if (!std::isfinite(radius) || radius <= 0) return {};
    btSphereShape s(radius);
    return Sweep(s, origin, Quaternion::identity(), direction, maxDistance, mask, triggers, false);
}

static bool GoodHalfExtents(Vector3 h) { return h.IsFinite() && h.x > 0 && h.y > 0 && h.z > 0; }

static std::unique_ptr<btBoxShape> MakeBox(Vector3 h) {
    // The margin is a fifth of the smallest half side, but at most 0.004: a half side of 0.01
    // gives 0.002, one of 0.5 gives 0.004. Thin boxes thus keep a margin well below their
    // thickness.
    auto box = std::make_unique<btBoxShape>(ToBt(h));
    // Bullet rounds a box's edges by its margin; a sweep keeps them nearly sharp.
    box->setMargin(std::min(0.004f, 0.2f * std::min({h.x, h.y, h.z})));
    return box;
}

bool Physics::BoxCast(Vector3 center, Vector3 halfExtents, Vector3 direction, RaycastHit& hit, Quaternion orientation,
                      float maxDistance, LayerMask mask, QueryTriggers triggers) {
    if (!GoodHalfExtents(halfExtents) || !GoodQuaternion(orientation)) return false;
    auto box = MakeBox(halfExtents);
    return First(Sweep(*box, center, orientation, direction, maxDistance, mask, triggers, true), hit);
}

std::vector<RaycastHit> Physics::BoxCastAll(Vector3 center, Vector3 halfExtents, Vector3 direction,
                                            Quaternion orientation, float maxDistance, LayerMask mask,
                                            QueryTriggers triggers) {
    if (!GoodHalfExtents(halfExtents) || !GoodQuaternion(orientation)) return {};
    auto box = MakeBox(halfExtents);
    return Sweep(*box, center, orientation, direction, maxDistance, mask, triggers, false);
}

namespace {
// Visits the collision objects whose broadphase boxes meet the box from `lo`
// to `hi`, moving objects first and then fixed ones, in the order the
// broadphase's own box test reports them; `visit` returns false to stop.
template <class Visit>
void ForEachCandidate(btDbvtBroadphase& broadphase, const btVector3& lo, const btVector3& hi, Visit&& visit) {
    const btDbvtVolume bounds = btDbvtVolume::FromMM(lo, hi);
    std::vector<const btDbvtNode*> stack;
    for (const btDbvt& set : broadphase.m_sets) {
        if (!set.m_root) continue;
        stack.clear();
        stack.push_back(set.m_root);
        while (!stack.empty()) {
            const btDbvtNode* n = stack.back();
            stack.pop_back();
            // A node's box encloses its children, so failing here discards the whole branch.
            if (!Intersect(n->volume, bounds)) continue;
            if (n->isinternal()) {
                // The second child is popped first, which gives the visiting order described
                // above; swapping the pushes would change the order of results.
                stack.push_back(n->childs[0]);
                stack.push_back(n->childs[1]);
                continue;
            }
            auto* proxy = static_cast<const btBroadphaseProxy*>(n->data);
            // Leaves the function, so a stop in the first tree also skips the second.
            if (!visit(static_cast<const btCollisionObject*>(proxy->m_clientObject))) return;
        }
    }
}

// Whether a sphere touches a convex shape at `pose`. Boxes, spheres and
// capsules (what bodies, ragdolls and most scenery are made of) are measured
// directly; other convex shapes go through the general distance solver.
bool SphereTouches(const btConvexShape& shape, const btTransform& pose, const btVector3& centre, float radius) {
    // Only the centre has to be moved into the shape's frame, because a sphere looks the same from
    // every side.
    const btVector3 local = pose.invXform(centre);
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE: {
            const float reach = static_cast<const btSphereShape&>(shape).getRadius() + radius;
            // Squared values avoid a root, and equality counts as touching: radii 1 and 2 at
            // distance 3 compare 9 with 9.
            return local.length2() <= reach * reach;
        }
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            // Clamping gives the box point nearest to the centre. For half sides of 1 and a centre
            // at (3, 0, 0) it is (1, 0, 0), so a radius of 2 just touches. A centre inside the box
            // is its own nearest point and always touches.
            const btVector3 nearest(std::clamp(local.x(), -h.x(), h.x()), std::clamp(local.y(), -h.y(), h.y()),
                                    std::clamp(local.z(), -h.z(), h.z()));
            return (local - nearest).length2() <= radius * radius;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            const int up = capsule.getUpAxis();
            const float half = capsule.getHalfHeight();
            btVector3 nearest(0, 0, 0);
            // The nearest point on the segment between the cap centres; the capsule is everything
            // within its radius of that segment.
            nearest[up] = std::clamp(local[up], -half, half);
            const float reach = capsule.getRadius() + radius;
            return (local - nearest).length2() <= reach * reach;
        }
        default: {
            btGjkEpaSolver2::sResults r;
            // The solver applies `pose` itself, so it gets the world-space centre and not `local`.
            return btGjkEpaSolver2::SignedDistance(centre, radius, &shape, pose, r) <= 0.0f;
        }
    }
}
}  // namespace

// Colliders touching a sphere. The broadphase names the candidates and each
// collider's own shape is measured against the sphere, which costs far less
// than a full contact test per candidate; triangle meshes still get one.
// With `stopAtFirst` the walk ends at the first collider found, so a sense
// that only asks whether anything is near pays for one hit, not for every
// ragdoll bone in reach.
static std::vector<Collider*> Overlap(Vector3 center, float radius, LayerMask mask, QueryTriggers triggers,
                                      bool stopAtFirst) {
    if (!center.IsFinite() || !std::isfinite(radius) || radius <= 0) return {};
    WorldImpl* w = ReadyWorld();
    if (!w) return {};
    Filter filter{mask, triggers == QueryTriggers::Collide};
    // `reach` makes the box around the sphere used for the broadphase search. Its corners lie
    // outside the sphere, so each candidate still needs a shape test.
    const btVector3 c = ToBt(center), reach(radius, radius, radius);

    // Every collider belongs to one collision object, as one of its parts,
    // so no collider can be found twice.
    std::vector<Collider*> ordered;
    std::unique_ptr<btSphereShape> probeShape;
    std::unique_ptr<btCollisionObject> probe;
    // Answers for one collider: convex shapes are measured directly, others go through the
    // library's pair test.
    auto touches = [&](const btCollisionObject* object, Collider& collider) {
        const btConvexShape* shape;
        btTransform pose;
        if (ConvexOf(collider, shape, pose)) return SphereTouches(*shape, pose, c, radius);
        // The probe is built only when the first non-convex shape turns up and is then reused, so
        // most searches need not allocate it.
        if (!probe) {
            probeShape = std::make_unique<btSphereShape>(radius);
            probe = std::make_unique<btCollisionObject>();
            probe->setCollisionShape(probeShape.get());
            probe->setWorldTransform(ToBt(center, Quaternion::identity()));
        }
        OverlapCallback cb;
        cb.filter = filter;
        cb.probe = probe.get();
        w->world.contactPairTest(probe.get(), const_cast<btCollisionObject*>(object), cb);
        // The pair test covers the whole object and may find other parts, so only the collider
        // asked about is looked up.
        return cb.found.count(&collider) > 0;
    };
    ForEachCandidate(w->broadphase, c - reach, c + reach, [&](const btCollisionObject* object) {
        // Returning true moves on to the next candidate; false would end the whole search.
        if (!filter.ObjectMayHit(object)) return true;
        auto* actor = static_cast<const Actor*>(object->getUserPointer());
        const int parts = actor->single ? 1 : static_cast<int>(actor->body->parts.size());
        for (int i = 0; i < parts; ++i) {
            Collider* collider = filter.Accept(object, actor->single ? -1 : i);
            if (!collider || !touches(object, *collider)) continue;
            ordered.push_back(collider);
            if (stopAtFirst) return false;
        }
        return true;
    });
    return ordered;
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, LayerMask mask, QueryTriggers triggers) {
    return Overlap(center, radius, mask, triggers, false);
}

Collider* Physics::OverlapSphereFirst(Vector3 center, float radius, LayerMask mask, QueryTriggers triggers) {
    // The first collider found in broadphase order, which is not necessarily the nearest.
    std::vector<Collider*> first = Overlap(center, radius, mask, triggers, true);
    return first.empty() ? nullptr : first.front();
}

bool Physics::CheckSphere(Vector3 center, float radius, LayerMask mask, QueryTriggers triggers) {
    return OverlapSphereFirst(center, radius, mask, triggers) != nullptr;
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->IgnoreLayerCollision(a, b, ignore);
    else Log::Warning("IgnoreLayerCollision: there is no physics world to set it on");
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
    PhysicsWorld* w = PhysicsWorld::Current();
    // Without a world no pair of layers counts as ignored.
    return w && w->GetIgnoreLayerCollision(a, b);
}

void Physics::SyncTransforms() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Sync();
}

Vector3 Physics::Gravity() {
    PhysicsWorld* w = PhysicsWorld::Current();
    // With no world a fixed default is returned, so callers always get a usable vector.
    return w ? w->Gravity() : Vector3(0, -9.81f, 0);
}

void Physics::SetGravity(Vector3 g) {
    // Without a world the value is dropped, and Gravity goes on returning its default.
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->SetGravity(g);
}

// Pushing a freshly placed hierarchy out of static scenery.
#include <algorithm>
#include <cmath>
#include <vector>

#include "WorldImpl.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneObject.h"

namespace {

// Closer than this counts as clear: resting contacts keep a little overlap.
constexpr float kClear = 0.005f;
// Pushed this much further than the contact asks, so it ends up just clear.
constexpr float kSlop = 0.01f;
constexpr int kRounds = 8;  // per way out tried

struct Part {
    const btCollisionShape* shape;
    btTransform pose;
    int layer;
};

bool InHierarchy(const SceneObject& o, const SceneObject& root) {
    for (const SceneObject* p = &o; p; p = p->Parent())
        if (p == &root) return true;
    return false;
}

// The deepest overlap between one part and static scenery.
struct DeepestContact : btCollisionWorld::ContactResultCallback {
    const WorldImpl* world;
    const SceneObject* root;
    const btCollisionObject* probe;
    int layer;
    float depth = 0;
    btVector3 push{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        auto* a = static_cast<const Actor*>(o->getUserPointer());
        if (!a || !a->single || a->trigger || a->body) return false;  // static, solid scenery only
        const Collider& c = *a->single->collider;
        return world->LayersCollide(layer, c.Owner().Layer()) && !InHierarchy(c.Owner(), *root);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        float d = -cp.getDistance();
        if (d <= depth) return 0;
        // The normal points from the second object towards the first.
        bool probeFirst = w0->getCollisionObject() == probe;
        if (!probeFirst && w1->getCollisionObject() != probe) return 0;
        depth = d;
        push = (probeFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB) * d;
        return 0;
    }
};

}  // namespace

bool Physics::PlacementPushOut(SceneObject& root, Vector3& offset, float maxPush) {
    offset = Vector3();
    PhysicsWorld* w = PhysicsWorld::Current();
    if (!w) return true;
    w->SyncStructure();  // the copy's shapes are built now
    WorldImpl& impl = w->Impl();

    std::vector<Part> parts;
    for (Collider* c : root.GetComponentsInChildren<Collider>()) {
        ColliderState* cs = c->WorldState();
        if (!cs || c->IsTrigger() || !cs->built.shape || !cs->built.shape->isConvex()) continue;
        int layer = c->AttachedBody() ? c->AttachedBody()->Owner().Layer() : c->Owner().Layer();
        parts.push_back({cs->built.shape.get(), ColliderWorldPose(*c), layer});
    }
    if (parts.empty()) return true;

    // The deepest overlap of any part with the copy moved by `moved`.
    btCollisionObject probe;
    auto deepest = [&](const btVector3& moved, btVector3& push) {
        float depth = 0;
        for (const Part& p : parts) {
            probe.setCollisionShape(const_cast<btCollisionShape*>(p.shape));
            btTransform pose = p.pose;
            pose.setOrigin(pose.getOrigin() + moved);
            probe.setWorldTransform(pose);
            DeepestContact cb;
            cb.world = &impl;
            cb.root = &root;
            cb.probe = &probe;
            cb.layer = p.layer;
            impl.world.contactTest(&probe, cb);
            if (cb.depth > depth) {
                depth = cb.depth;
                push = cb.push;
            }
        }
        return depth;
    };
    // Out the shortest way, a contact at a time.
    btVector3 moved(0, 0, 0), push;
    for (int round = 0; round < kRounds && moved.length() <= maxPush; ++round) {
        if (deepest(moved, push) <= kClear) {
            // Out through the bottom of a block may well mean into (or under)
            // the ground: that is sinking, so it goes up instead.
            if (moved.y() >= -0.05f) {
                offset = FromBt(moved);
                return true;
            }
            break;
        }
        moved += push + push.normalized() * kSlop;
    }
    // Straight up, by the deepest overlap each round.
    moved.setValue(0, 0, 0);
    for (int round = 0; round < kRounds && moved.length() <= maxPush; ++round) {
        float depth = deepest(moved, push);
        if (depth <= kClear) {
            offset = FromBt(moved);
            return true;
        }
        moved += btVector3(0, depth + kSlop, 0);
    }
    return false;
}

bool Physics::PushOutOfScenery(SceneObject& root, float maxPush) {
    Vector3 offset;
    if (!PlacementPushOut(root, offset, maxPush)) return false;
    if (!(offset == Vector3())) {
        Transform& t = root.GetTransform();
        t.SetPosition(t.Position() + offset);
    }
    return true;
}

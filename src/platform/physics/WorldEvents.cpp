// Collision and trigger events: the touching collider pairs of this step
// against those of the last, delivered as begin, stay and end after the step.
#include "WorldImpl.h"
#include "platform/physics/Collision.h"
#include "platform/scene/SceneObject.h"

namespace {

// Closer than this counts as touching (Bullet keeps contact points a little
// beyond the surface so resting contacts do not flicker).
constexpr float kTouching = 0.01f;

enum Phase { kBegin, kStay, kEnd };

// Bodies at rest on each other (or on scenery) stop reporting stays until
// something wakes them.
bool Awake(const Actor* a) { return a->body && a->body->rb && a->body->rb->isActive(); }

Vector3 VelocityOf(Collider& c) {
    PhysicsBody* b = c.AttachedBody();
    if (!b) return {};
    if (PhysicsBodyState* s = b->WorldState()) return s->preStepVelocity;
    return b->Velocity();
}

// The objects whose components hear about `self`: its own, and its body's
// when the body sits on an ancestor.
std::vector<Ref<Component>> Receivers(Collider& self) {
    std::vector<Ref<Component>> out;
    SceneObject* objs[2] = {&self.Owner(), nullptr};
    if (PhysicsBody* b = self.AttachedBody(); b && &b->Owner() != &self.Owner()) objs[1] = &b->Owner();
    for (SceneObject* o : objs) {
        if (!o || !o->ActiveInHierarchy()) continue;
        for (int i = 0; i < o->ComponentCount(); ++i) out.emplace_back(o->ComponentAt(i));
    }
    return out;
}

}  // namespace

void WorldImpl::CollectAndDeliver() {
    for (auto& [key, p] : pairs) {
        p.seen = false;
        p.awake = false;
        p.points.clear();
    }
    std::vector<std::pair<int, int>> begun;
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        auto* a0 = static_cast<Actor*>(m->getBody0()->getUserPointer());
        auto* a1 = static_cast<Actor*>(m->getBody1()->getUserPointer());
        if (!a0 || !a1) continue;
        bool awake = Awake(a0) || Awake(a1);
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& cp = m->getContactPoint(k);
            Collider* c0 = a0->ColliderAt(cp.m_index0);
            Collider* c1 = a1->ColliderAt(cp.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            bool trigger = c0->IsTrigger() || c1->IsTrigger();
            if (cp.getDistance() > (trigger ? 0.0f : kTouching)) continue;
            bool swap = c1->InstanceId() < c0->InstanceId();
            Collider* a = swap ? c1 : c0;
            Collider* b = swap ? c0 : c1;
            std::pair<int, int> key(a->InstanceId(), b->InstanceId());
            auto [it, inserted] = pairs.try_emplace(key);
            ContactPair& p = it->second;
            if (inserted) {
                p.a.Reset(a);
                p.b.Reset(b);
                p.trigger = trigger;
                p.fresh = true;
                begun.push_back(key);
            }
            if (!p.seen) {
                p.velA = VelocityOf(*a);
                p.velB = VelocityOf(*b);
            }
            p.seen = true;
            p.awake = p.awake || awake;
            // Bullet's normal points from body 1 to body 0; seen from `a` it
            // must point from b to a.
            Vector3 normal = FromBt(cp.m_normalWorldOnB);
            if (swap) normal = -normal;
            Vector3 point = (FromBt(cp.getPositionWorldOnA()) + FromBt(cp.getPositionWorldOnB())) * 0.5f;
            p.points.push_back({point, normal, cp.getDistance(), a, b});
        }
    }
    // Order of delivery: begins, stays, ends; each list is fixed before any
    // handler runs, so handlers may destroy, switch off or query freely.
    std::vector<std::pair<int, int>> stays, ends;
    for (auto& [key, p] : pairs) {
        if (!p.seen) ends.push_back(key);
        else if (!p.fresh && p.awake) stays.push_back(key);
        p.fresh = false;
    }
    for (auto& k : begun)
        if (auto it = pairs.find(k); it != pairs.end()) Deliver(it->second, kBegin);
    for (auto& k : stays)
        if (auto it = pairs.find(k); it != pairs.end()) Deliver(it->second, kStay);
    for (auto& k : ends)
        if (auto it = pairs.find(k); it != pairs.end()) Deliver(it->second, kEnd);
    for (auto& k : ends) pairs.erase(k);
}

void WorldImpl::Deliver(ContactPair& p, int phase) {
    // Copies: a handler may end up erasing nothing, but the pair's points are
    // rewritten only by the next step.
    Ref<Collider> refs[2] = {p.a, p.b};
    std::vector<ContactPoint> points = p.points;
    Vector3 vel[2] = {p.velA, p.velB};
    bool trigger = p.trigger;
    for (int side = 0; side < 2; ++side) {
        Collider* self = refs[side].Get();
        Collider* other = refs[1 - side].Get();
        if (!self || !other) continue;
        std::vector<Ref<Component>> receivers = Receivers(*self);
        for (Ref<Component>& r : receivers) {
            // Anything may have gone since the last call.
            self = refs[side].Get();
            other = refs[1 - side].Get();
            Component* c = r.Get();
            if (!self || !other || !c || !c->Owner().ActiveInHierarchy()) continue;
            if (trigger) {
                if (phase == kBegin) c->OnTriggerBegin(*other);
                else if (phase == kStay) c->OnTriggerStay(*other);
                else c->OnTriggerEnd(*other);
                continue;
            }
            PhysicsBody* otherBody = other->AttachedBody();
            Collision col(*other, otherBody, otherBody ? otherBody->Owner() : other->Owner());
            col.relativeVelocity = vel[side] - vel[1 - side];
            col.contacts.reserve(points.size());
            for (const ContactPoint& cp : points) {
                ContactPoint seen = cp;
                seen.thisCollider = self;
                seen.otherCollider = other;
                if (side == 1) seen.normal = -cp.normal;
                col.contacts.push_back(seen);
            }
            if (phase == kBegin) c->OnCollisionBegin(col);
            else if (phase == kStay) c->OnCollisionStay(col);
            else c->OnCollisionEnd(col);
        }
    }
}

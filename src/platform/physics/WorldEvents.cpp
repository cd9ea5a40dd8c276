// Collision and trigger events: the touching collider pairs of this step
// against those of the last, delivered as begin, stay and end after the step.
#include <algorithm>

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

// The hook bit of a phase, for collisions or triggers.
uint8_t HookBit(bool trigger, int phase) {
    static constexpr uint8_t kBits[2][3] = {
        {Component::kCollisionBeginHook, Component::kCollisionStayHook, Component::kCollisionEndHook},
        {Component::kTriggerBeginHook, Component::kTriggerStayHook, Component::kTriggerEndHook}};
    return kBits[trigger ? 1 : 0][phase];
}

}  // namespace

uint8_t WorldImpl::ListenMask(Collider& c) {
    ColliderState* cs = c.WorldState();
    if (cs && cs->listenStep == eventStep) return cs->listenMask;
    uint8_t mask = 0;
    SceneObject* objs[2] = {&c.Owner(), nullptr};
    if (PhysicsBody* b = c.AttachedBody(); b && &b->Owner() != &c.Owner()) objs[1] = &b->Owner();
    for (SceneObject* o : objs) {
        if (!o || !o->ActiveInHierarchy()) continue;
        for (int i = 0, n = o->ComponentCount(); i < n; ++i)
            if (Component* comp = o->ComponentAt(i)) mask |= comp->ContactHooks();
    }
    if (cs) {
        cs->listenStep = eventStep;
        cs->listenMask = mask;
    }
    return mask;
}

bool WorldImpl::Listened(ContactPair& p) {
    Collider* a = p.a.Get();
    Collider* b = p.b.Get();
    uint8_t kind = p.trigger ? (Component::kTriggerBeginHook | Component::kTriggerStayHook | Component::kTriggerEndHook)
                             : (Component::kCollisionBeginHook | Component::kCollisionStayHook |
                                Component::kCollisionEndHook);
    return ((a ? ListenMask(*a) : 0) | (b ? ListenMask(*b) : 0)) & kind;
}

void WorldImpl::CollectAndDeliver() {
    // Which components listen is worked out once per collider and step.
    ++eventStep;
    for (auto& [key, p] : pairs) {
        p.seen = false;
        p.awake = false;
        p.points.clear();
    }
    begun.clear();
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        auto* a0 = static_cast<Actor*>(m->getBody0()->getUserPointer());
        auto* a1 = static_cast<Actor*>(m->getBody1()->getUserPointer());
        if (!a0 || !a1) continue;
        bool awake = Awake(a0) || Awake(a1);
        // The points of a manifold mostly share one pair of colliders (all
        // of them unless a compound touched with several children).
        Collider* lastC0 = nullptr;
        Collider* lastC1 = nullptr;
        ContactPair* last = nullptr;
        bool lastSwap = false;
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& cp = m->getContactPoint(k);
            Collider* c0 = a0->ColliderAt(cp.m_index0);
            Collider* c1 = a1->ColliderAt(cp.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            bool trigger = c0->IsTrigger() || c1->IsTrigger();
            if (cp.getDistance() > (trigger ? 0.0f : kTouching)) continue;
            if (c0 != lastC0 || c1 != lastC1) {
                lastC0 = c0;
                lastC1 = c1;
                lastSwap = c1->InstanceId() < c0->InstanceId();
                Collider* a = lastSwap ? c1 : c0;
                Collider* b = lastSwap ? c0 : c1;
                uint64_t key = PairKey(a->InstanceId(), b->InstanceId());
                auto [it, inserted] = pairs.try_emplace(key);
                last = &it->second;
                if (inserted) {
                    last->a.Reset(a);
                    last->b.Reset(b);
                    last->trigger = trigger;
                    last->fresh = true;
                    begun.push_back(key);
                }
                if (!last->seen) {
                    last->seen = true;
                    // A pair nobody listens to keeps its begin and end
                    // bookkeeping but skips its points and velocities.
                    last->listened = Listened(*last);
                    if (last->listened) {
                        last->velA = VelocityOf(*a);
                        last->velB = VelocityOf(*b);
                    }
                }
                last->awake = last->awake || awake;
            }
            if (!last->listened) continue;
            // Bullet's normal points from body 1 to body 0; seen from `a` it
            // must point from b to a.
            Vector3 normal = FromBt(cp.m_normalWorldOnB);
            if (lastSwap) normal = -normal;
            Vector3 point = (FromBt(cp.getPositionWorldOnA()) + FromBt(cp.getPositionWorldOnB())) * 0.5f;
            Collider* a = lastSwap ? c1 : c0;
            Collider* b = lastSwap ? c0 : c1;
            last->points.push_back({point, normal, cp.getDistance(), a, b});
        }
    }
    // Order of delivery: begins, stays, ends; each list is fixed before any
    // handler runs, so handlers may destroy, switch off or query freely.
    // Components that start listening during delivery hear from the next
    // step on.
    stays.clear();
    ends.clear();
    for (auto& [key, p] : pairs) {
        if (!p.seen) {
            ends.push_back(key);
            p.listened = Listened(p);
        } else if (!p.fresh && p.awake) {
            if (p.listened) stays.push_back(key);
        }
        p.fresh = false;
    }
    // The pair table's own order follows its hashing; delivery follows the
    // pairs' instance ids (the order their colliders were made), so a run
    // hears its stays and ends in the same order every time.
    std::sort(stays.begin(), stays.end());
    std::sort(ends.begin(), ends.end());
    for (uint64_t k : begun)
        if (auto it = pairs.find(k); it != pairs.end() && it->second.listened) Deliver(it->second, kBegin);
    for (uint64_t k : stays)
        if (auto it = pairs.find(k); it != pairs.end()) Deliver(it->second, kStay);
    for (uint64_t k : ends)
        if (auto it = pairs.find(k); it != pairs.end() && it->second.listened) Deliver(it->second, kEnd);
    for (uint64_t k : ends) pairs.erase(k);
}

bool WorldImpl::GatherListeners(Collider& self, uint8_t hook) {
    SceneObject* objs[2] = {&self.Owner(), nullptr};
    if (PhysicsBody* b = self.AttachedBody(); b && &b->Owner() != &self.Owner()) objs[1] = &b->Owner();
    bool any = false;
    for (SceneObject* o : objs) {
        if (!o || !o->ActiveInHierarchy()) continue;
        for (int i = 0, n = o->ComponentCount(); i < n; ++i) {
            Component* c = o->ComponentAt(i);
            if (c && (c->ContactHooks() & hook)) {
                listeners.emplace_back(c);
                any = true;
            }
        }
    }
    return any;
}

void WorldImpl::Deliver(ContactPair& p, int phase) {
    // Only components whose class overrides this phase's hook hear it; the
    // pair's points are rewritten only by the next step, so they are read in
    // place. A handler may destroy anything, the pair's colliders included:
    // everything is looked up again through its handle before each call.
    uint8_t hook = HookBit(p.trigger, phase);
    Ref<Collider>* refs[2] = {&p.a, &p.b};
    for (int side = 0; side < 2; ++side) {
        Collider* self = refs[side]->Get();
        Collider* other = refs[1 - side]->Get();
        if (!self || !other) continue;
        size_t first = listeners.size();
        if (!GatherListeners(*self, hook)) continue;
        size_t end = listeners.size();
        if (p.trigger) {
            for (size_t i = first; i < end; ++i) {
                self = refs[side]->Get();
                other = refs[1 - side]->Get();
                Component* c = listeners[i].Get();
                if (!self || !other || !c || !c->Owner().ActiveInHierarchy()) continue;
                if (phase == kBegin) c->OnTriggerBegin(*other);
                else if (phase == kStay) c->OnTriggerStay(*other);
                else c->OnTriggerEnd(*other);
            }
        } else {
            // One collision per side, shared by its listeners; its contact
            // list borrows a kept buffer so a step allocates nothing here.
            PhysicsBody* otherBody = other->AttachedBody();
            Collision col(*other, otherBody, otherBody ? otherBody->Owner() : other->Owner());
            col.relativeVelocity = side == 0 ? p.velA - p.velB : p.velB - p.velA;
            col.contacts.swap(contactScratch);
            col.contacts.clear();
            for (const ContactPoint& cp : p.points) {
                ContactPoint& seen = col.contacts.emplace_back(cp);
                seen.thisCollider = self;
                seen.otherCollider = other;
                if (side == 1) seen.normal = -cp.normal;
            }
            for (size_t i = first; i < end; ++i) {
                Component* c = listeners[i].Get();
                if (!refs[side]->Get() || !refs[1 - side]->Get() || !c || !c->Owner().ActiveInHierarchy()) continue;
                if (phase == kBegin) c->OnCollisionBegin(col);
                else if (phase == kStay) c->OnCollisionStay(col);
                else c->OnCollisionEnd(col);
            }
            col.contacts.swap(contactScratch);
        }
        listeners.resize(first);
    }
}

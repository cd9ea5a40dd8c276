/*
 * Keeps a Bullet world matched to scene components through records: a registered collider, body or
 * joint gets one record owned here, and the component holds a plain pointer to it. A null pointer
 * means unregistered, which makes repeated adds and removes harmless. Adding or changing a
 * component mostly queues its record in the dirty or rebuild list, and a later sync does the
 * building, so several changes before it cost one pass. Removal takes a record out of those lists
 * before freeing it, since they hold raw pointers. PhysicsWorld checks arguments and forwards to
 * WorldImpl, which holds the state.
 */
#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <cmath>

#include "WorldImpl.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/scene/Engine.h"

namespace {

// Per-collider materials: a contact takes the average of the two colliders'
// friction and bounciness, looked up through the compound child it touched.
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                      const btCollisionObjectWrapper* w1, int, int index1) {
    auto* a0 = static_cast<Actor*>(w0->getCollisionObject()->getUserPointer());
    auto* a1 = static_cast<Actor*>(w1->getCollisionObject()->getUserPointer());
    // Leaving before the writes below keeps the values Bullet has already combined from the two
    // objects.
    if (!a0 || !a1) return false;
    Collider* c0 = a0->ColliderAt(index0);
    Collider* c1 = a1->ColliderAt(index1);
    if (!c0 || !c1) return false;
    const PhysicsMaterial& m0 = c0->Material();
    const PhysicsMaterial& m1 = c1->Material();
    // Frictions of 0.6 and 0.2 give 0.4 here, where Bullet's default product would give 0.12.
    cp.m_combinedFriction = 0.5f * (m0.dynamicFriction + m1.dynamicFriction);
    cp.m_combinedRestitution = 0.5f * (m0.bounciness + m1.bounciness);
    return true;
}

}  // namespace

bool Actor::Bodiless() const { return body == nullptr; }

// An actor for a single collider ignores the index. For a body the index picks the part; a
// negative or too large one, such as the -1 Bullet reports for a shape outside a compound,
// resolves only when there is exactly one part, as otherwise the touched part is unknown.
Collider* Actor::ColliderAt(int index) const {
    if (single) return single->collider;
    if (!body || body->parts.empty()) return nullptr;
    if (index >= 0 && index < static_cast<int>(body->parts.size())) return body->parts[index]->collider;
    return body->parts.size() == 1 ? body->parts[0]->collider : nullptr;
}

WorldImpl::WorldImpl() {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.getPairCache()->setOverlapFilterCallback(this);
    world.getSolverInfo().m_numIterations = 10;
    // This is one global pointer for the whole process. The function keeps no state of its own and
    // finds the colliders through the contact's objects.
    gContactAddedCallback = &CombineMaterials;
}

WorldImpl::~WorldImpl() {
    // Components that outlive the world forget it.
    for (auto& j : joints) {
        // Joints go before bodies because a Bullet constraint refers to the rigid bodies it ties.
        DropJoint(*j);
        j->joint->state_ = nullptr;
    }
    for (auto& c : colliders) {
        RemoveStandalone(*c);
        c->collider->state_ = nullptr;
    }
    for (auto& b : bodies) {
        RemoveBodyFromWorld(*b);
        b->body->state_ = nullptr;
    }
    // The records are freed only now, when no component points at them any more.
    joints.clear();
    colliders.clear();
    bodies.clear();
    if (gContactAddedCallback == &CombineMaterials) gContactAddedCallback = nullptr;
}

// Bullet asks this when two bounding boxes start to overlap, and false keeps the pair from being
// tracked at all. The tests treat both sides alike, so the order of the proxies does not matter.
bool WorldImpl::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    auto* a0 = static_cast<const Actor*>(o0->getUserPointer());
    auto* a1 = static_cast<const Actor*>(o1->getUserPointer());
    if (!a0 || !a1) return false;
    if (a0->Bodiless() && a1->Bodiless()) return false;          // scenery never touches scenery
    if (a0->body && a0->body == a1->body) return false;          // a body's own trigger
    if (a0->trigger && a1->trigger) return false;
    // This applies only when both sides are solid, so a trigger still meets a kinematic body.
    if (!a0->trigger && !a1->trigger && !a0->dynamic && !a1->dynamic) return false;  // kinematic vs static
    // `single` is tested too because a trigger riding on a body has a shape of its own even when
    // the body has no parts.
    if (a0->body && !a0->single && a0->body->parts.empty()) return false;  // a body with no collider
    if (a1->body && !a1->single && a1->body->parts.empty()) return false;
    if (!LayersCollide(a0->layer, a1->layer)) return false;
    // Bodies tied by a joint do not collide (Bullet's own rule, kept here).
    return o0->checkCollideWith(o1) && o1->checkCollideWith(o0);
}

// ---- registration -----------------------------------------------------------

template <class Rec>
static void SwapRemove(std::vector<std::unique_ptr<Rec>>& v, size_t slot) {
    // The last record moves into the gap, which frees the removed one. With three records,
    // removing slot 0 puts record 2 there and sets its slot to 0. The order of the list is not
    // kept.
    if (slot + 1 != v.size()) {
        v[slot] = std::move(v.back());
        v[slot]->slot = slot;
    }
    v.pop_back();
}

void WorldImpl::Add(Collider& c) {
    if (c.state_) return;
    auto cs = std::make_unique<ColliderState>();
    cs->collider = &c;
    cs->slot = colliders.size();
    // Raw pointers into the record stay valid when the vector grows, because it holds the records
    // by unique_ptr.
    cs->actor.single = cs.get();
    c.state_ = cs.get();
    MarkDirty(*cs);
    colliders.push_back(std::move(cs));
}

void WorldImpl::Remove(Collider& c) {
    ColliderState* cs = c.state_;
    if (!cs) return;
    // Detaching comes first, while the record still knows its body and child index.
    DetachFromBody(*cs);
    RemoveStandalone(*cs);
    SetBody(*cs, nullptr);
    ClearDirty(*cs);
    c.state_ = nullptr;
    SwapRemove(colliders, cs->slot);
}

void WorldImpl::Add(PhysicsBody& b) {
    if (b.state_) return;
    auto bs = std::make_unique<PhysicsBodyState>();
    bs->body = &b;
    bs->slot = bodies.size();
    bs->actor.body = bs.get();
    b.state_ = bs.get();
    MarkRebuild(*bs);
    bodies.push_back(std::move(bs));
    // Colliders on the object and below it may belong to this body now.
    MarkSubtreeDirty(b.Owner());
    poseOrderDirty = true;
}

void WorldImpl::Remove(PhysicsBody& b) {
    PhysicsBodyState* bs = b.state_;
    if (!bs) return;
    RemoveBodyFromWorld(*bs);
    if (bs->rb) JointsTouching(bs->rb.get());
    // Its colliders go to a body further up, or become scenery, at the next
    // reassignment; a trigger riding on it is loose until then.
    while (!bs->members.empty()) {
        ColliderState& c = *bs->members.back();
        // Taking members from the back means nothing shifts in the list, and this call shrinks it,
        // which ends the loop.
        SetBody(c, nullptr);
        c.childIndex = -1;
        c.actor.body = nullptr;
        RemoveStandalone(c);
        MarkDirty(c);
    }
    ClearRebuild(*bs);
    b.state_ = nullptr;
    SwapRemove(bodies, bs->slot);
    poseOrderDirty = true;
}

void WorldImpl::MarkDirty(ColliderState& cs) {
    if (cs.dirty) return;
    cs.dirty = true;
    cs.dirtyIndex = dirty.size();
    dirty.push_back(&cs);
}

void WorldImpl::ClearDirty(ColliderState& cs) {
    if (!cs.dirty) return;
    cs.dirty = false;
    // The last entry fills the gap: clearing A from A, B, C leaves C, B with C's index now 0. If
    // the record is itself last, it is written over itself and popped.
    ColliderState* last = dirty.back();
    dirty[cs.dirtyIndex] = last;
    last->dirtyIndex = cs.dirtyIndex;
    dirty.pop_back();
}

void WorldImpl::MarkRebuild(PhysicsBodyState& bs) {
    if (bs.rebuild) return;
    bs.rebuild = true;
    bs.rebuildIndex = rebuilds.size();
    rebuilds.push_back(&bs);
}

void WorldImpl::ClearRebuild(PhysicsBodyState& bs) {
    if (!bs.rebuild) return;
    bs.rebuild = false;
    PhysicsBodyState* last = rebuilds.back();
    rebuilds[bs.rebuildIndex] = last;
    last->rebuildIndex = bs.rebuildIndex;
    rebuilds.pop_back();
}

void WorldImpl::SetBody(ColliderState& cs, PhysicsBodyState* body) {
    if (cs.body == body) return;
    if (PhysicsBodyState* old = cs.body) {
        // Members stay in assignment order: a body's first part gives its
        // material and decides whether it needs a compound.
        auto& m = old->members;
        // Erasing shifts the later members down, so their indexes are renumbered from the gap on;
        // this index must match the position for the next erase.
        m.erase(m.begin() + static_cast<std::ptrdiff_t>(cs.memberIndex));
        for (size_t i = cs.memberIndex; i < m.size(); ++i) m[i]->memberIndex = i;
    }
    cs.body = body;
    if (body) {
        cs.memberIndex = body->members.size();
        body->members.push_back(&cs);
    }
}

// The walk does not stop at nested bodies, so their colliders are queued too. Colliders without a
// record are skipped.
void WorldImpl::MarkSubtreeDirty(SceneObject& root) {
    for (int i = 0, n = root.ComponentCount(); i < n; ++i)
        if (auto* c = dynamic_cast<Collider*>(root.ComponentAt(i)); c && c->state_) MarkDirty(*c->state_);
    for (int i = 0, n = root.ChildCount(); i < n; ++i) MarkSubtreeDirty(*root.Child(i));
}

void WorldImpl::Add(Joint& j) {
    if (j.state_) return;
    auto js = std::make_unique<JointState>();
    js->joint = &j;
    js->slot = joints.size();
    j.state_ = js.get();
    joints.push_back(std::move(js));
    // No constraint is built here, since a body registered just before may have no rigid body yet.
    jointsDue = true;
}

void WorldImpl::Remove(Joint& j) {
    JointState* js = j.state_;
    if (!js) return;
    DropJoint(*js);
    j.state_ = nullptr;
    SwapRemove(joints, js->slot);
}

void WorldImpl::Adopt() {
    adopted = true;
    Engine* e = Engine::TryGet();
    if (!e) return;
    // Components enabled before the world was added join it now.
    std::vector<Component*> all = e->Components();
    for (Component* c : all) {
        if (!c || !c->IsActiveAndEnabled()) continue;
        // A component that has already joined is left as it is, because Add returns early when a
        // record exists.
        if (auto* col = dynamic_cast<Collider*>(c)) Add(*col);
        else if (auto* b = dynamic_cast<PhysicsBody*>(c)) Add(*b);
        else if (auto* j = dynamic_cast<Joint*>(c)) Add(*j);
        else if (auto* ps = dynamic_cast<PhysicsSettings*>(c)) {
            // With several settings enabled, the last one in the engine's list rules.
            killHeight = ps->KillHeight();
            killSource = ps;
        }
    }
}

void WorldImpl::Step(float step) {
    Sync();
    BeforeStep(step);
    // Zero substeps makes Bullet advance once by exactly `step`: 0.02 moves the simulation 0.02
    // seconds, with no remainder carried over and no interpolation.
    world.stepSimulation(step, 0, step);
    AfterStep();
    CollectAndDeliver();
}

// ---- the module ---------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<WorldImpl>()) {}
// Defined here because unique_ptr needs the complete WorldImpl to delete it, and the header only
// declares that type.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::Current() {
    Engine* e = Engine::TryGet();
    return e ? e->Module<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::PhysicsStep(float step) { impl_->Step(step); }
void PhysicsWorld::Sync() { impl_->Sync(); }
void PhysicsWorld::SyncStructure() { impl_->SyncStructure(); }

Vector3 PhysicsWorld::Gravity() const { return FromBt(impl_->world.getGravity()); }

void PhysicsWorld::SetGravity(Vector3 g) {
    if (!g.IsFinite()) {
        Log::Warning("Refused a non-finite gravity");
        return;
    }
    impl_->world.setGravity(ToBt(g));
    // Bullet's own setter passes the new value only to bodies that are awake, so sleeping ones get
    // it here and are woken to respond.
    for (auto& b : impl_->bodies)
        if (b->rb && b->inWorld && b->body->UseGravity() && !b->body->IsKinematic()) {
            b->rb->setGravity(ToBt(g));
            b->rb->activate(true);
        }
}

float PhysicsWorld::KillHeight() const { return impl_->killHeight; }

void PhysicsWorld::SetKillHeight(float y, const void* source) {
    // Only NaN is refused, as minus infinity must pass to mean that nothing is removed.
    if (std::isnan(y)) {
        Log::Warning("Refused a kill height that is not a number");
        return;
    }
    impl_->killHeight = y;
    impl_->killSource = source;
}

void PhysicsWorld::ClearKillHeight(const void* source) {
    // A null source skips this test and clears whatever rules. If A and then B set a height,
    // clearing A changes nothing, while clearing B leaves no height rather than bringing A's back.
    if (source && source != impl_->killSource) return;  // someone else's setting rules now
    impl_->killHeight = -Mathf::Infinity;
    impl_->killSource = nullptr;
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    // The range check also keeps the shifts below defined, since a 32-bit value cannot be shifted
    // by 32 or more.
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Warning("Refused layer collision setting for layers " + std::to_string(a) + " and " + std::to_string(b) +
                     ": layers are 0 to 31");
        return;
    }
    uint32_t* m = impl_->ignoreMatrix;
    // Both halves are written so the matrix stays symmetric: ignoring 3 and 8 sets bit 8 of row 3
    // and bit 3 of row 8.
    if (ignore) {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    } else {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    }
    // Bullet does not ask the filter again for pairs it already tracks, so the change is flagged.
    impl_->filterDirty = true;
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    // Layers out of range read as not ignored, without a warning.
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return !impl_->LayersCollide(a, b);
}

void PhysicsWorld::Add(Collider& c) { impl_->Add(c); }
void PhysicsWorld::Remove(Collider& c) { impl_->Remove(c); }
void PhysicsWorld::Add(PhysicsBody& b) { impl_->Add(b); }
void PhysicsWorld::Remove(PhysicsBody& b) { impl_->Remove(b); }
void PhysicsWorld::Add(Joint& j) { impl_->Add(j); }
void PhysicsWorld::Remove(Joint& j) { impl_->Remove(j); }

void PhysicsWorld::Changed(Collider& c) {
    ColliderState* cs = c.state_;
    if (!cs) return;
    // Rebuilt before the next query or step; a trigger switch may also move
    // the collider between its body and an object of its own.
    if (cs->childIndex >= 0 && cs->body) impl_->MarkRebuild(*cs->body);
    else impl_->RemoveStandalone(*cs);
    // Queued in either case, so its place is decided afresh.
    impl_->MarkDirty(*cs);
}

void PhysicsWorld::Changed(PhysicsBody& b) {
    // An unregistered body needs nothing here, as Add queues a rebuild when it joins.
    if (b.state_) impl_->MarkRebuild(*b.state_);
}

void PhysicsWorld::Changed(Joint& j) {
    if (j.state_) {
        // The old constraint goes at once, so it cannot act with the outdated frame.
        impl_->DropJoint(*j.state_);
        j.state_->rebuild = true;
        j.state_->warned = false;
    }
}

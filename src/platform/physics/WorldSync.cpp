// Bringing the Bullet world in line with the scene: which colliders belong to
// which body, shapes at the current scale, poses moved by game code, body
// settings and joints.
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>

#include "WorldImpl.h"
#include "platform/log/Log.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/SpringJoint.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"

namespace {

Vector3 AbsScale(Vector3 s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }

bool SamePose(const btTransform& a, const btTransform& b) {
    return (a.getOrigin() - b.getOrigin()).length2() < 1e-12f &&
           std::fabs(std::fabs(a.getRotation().dot(b.getRotation())) - 1.0f) < 1e-7f;
}

}  // namespace

uintptr_t AncestryKey(const SceneObject& o) {
    uintptr_t h = 0;
    for (const SceneObject* p = o.Parent(); p; p = p->Parent())
        h = (h ^ reinterpret_cast<uintptr_t>(p)) * 0x9E3779B97F4A7C15ull + 1;
    return h;
}

btTransform ColliderWorldPose(const Collider& c) {
    const Transform& t = c.GetTransform();
    Quaternion r = t.Rotation();
    Vector3 p = t.Position() + r * Vector3::Scale(t.LossyScale(), c.Center());
    return ToBt(p, r);
}

PhysicsBodyState* WorldImpl::BodyFor(const Collider& c) const {
    for (SceneObject* o = &c.Owner(); o; o = o->Parent())
        for (int i = 0; i < o->ComponentCount(); ++i)
            if (auto* b = dynamic_cast<PhysicsBody*>(o->ComponentAt(i)); b && b->state_) return b->state_;
    return nullptr;
}

// ---- shapes -------------------------------------------------------------------

bool WorldImpl::BuildShape(ColliderState& cs, bool forBody, Vector3 scale) {
    Collider& c = *cs.collider;
    cs.builtVersion = c.shapeVersion_;
    cs.builtScale = scale;
    cs.builtForBody = forBody;
    cs.built = BuiltShape();
    ColliderShape d;
    if (!c.Describe(d)) {
        cs.buildFailed = true;
        return false;
    }
    Vector3 s = AbsScale(scale);
    if (s.x < 1e-6f || s.y < 1e-6f || s.z < 1e-6f) {
        Log::WarningOnce("zero-scale:" + std::to_string(c.InstanceId()),
                         "The collider on \"" + c.Name() + "\" has a zero scale and stays out of the world");
        cs.buildFailed = true;
        return false;
    }
    switch (d.kind) {
        case ColliderShape::Kind::Box: {
            Vector3 h = Vector3::Scale(d.size, s) * 0.5f;
            auto box = std::make_unique<btBoxShape>(ToBt(h));
            // Bullet rounds boxes by their margin; keep small boxes sharp.
            box->setMargin(std::min(0.04f, 0.2f * std::min({h.x, h.y, h.z})));
            cs.built.shape = std::move(box);
            break;
        }
        case ColliderShape::Kind::Sphere:
            cs.built.shape = std::make_unique<btSphereShape>(d.radius * std::max({s.x, s.y, s.z}));
            break;
        case ColliderShape::Kind::Capsule: {
            int a = d.axis;
            float r = d.radius * std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
            float straight = std::max(0.0f, d.height * s[a] - 2.0f * r);
            if (a == 0) cs.built.shape = std::make_unique<btCapsuleShapeX>(r, straight);
            else if (a == 2) cs.built.shape = std::make_unique<btCapsuleShapeZ>(r, straight);
            else cs.built.shape = std::make_unique<btCapsuleShape>(r, straight);
            break;
        }
        case ColliderShape::Kind::Mesh: {
            bool convex = forBody || d.convex;
            cs.built.convex = convex;
            if (convex) {
                auto hull = std::make_unique<btConvexHullShape>();
                for (Vector3 v : *d.vertices) hull->addPoint(ToBt(Vector3::Scale(v, s)), false);
                hull->recalcLocalAabb();
                hull->setMargin(0.01f);
                cs.built.shape = std::move(hull);
            } else {
                BuiltShape& b = cs.built;
                for (Vector3 v : *d.vertices) b.meshVertices.push_back(ToBt(Vector3::Scale(v, s)));
                b.meshIndices = *d.indices;
                btIndexedMesh m;
                m.m_numTriangles = static_cast<int>(b.meshIndices.size() / 3);
                m.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(b.meshIndices.data());
                m.m_triangleIndexStride = 3 * sizeof(int);
                m.m_numVertices = static_cast<int>(b.meshVertices.size());
                m.m_vertexBase = reinterpret_cast<const unsigned char*>(b.meshVertices.data());
                m.m_vertexStride = sizeof(btVector3);
                m.m_indexType = PHY_INTEGER;
                m.m_vertexType = PHY_FLOAT;
                b.meshArray = std::make_unique<btTriangleIndexVertexArray>();
                b.meshArray->addIndexedMesh(m, PHY_INTEGER);
                b.shape = std::make_unique<btBvhTriangleMeshShape>(b.meshArray.get(), true, true);
            }
            break;
        }
    }
    cs.buildFailed = false;
    return true;
}

// ---- standalone colliders (scenery and triggers) ----------------------------

void WorldImpl::RemoveStandalone(ColliderState& cs) {
    if (cs.object && cs.inWorld) world.removeCollisionObject(cs.object.get());
    cs.inWorld = false;
    cs.object.reset();
}

void WorldImpl::RebuildStandalone(ColliderState& cs) {
    RemoveStandalone(cs);
    Collider& c = *cs.collider;
    if (!BuildShape(cs, false, c.GetTransform().LossyScale())) return;
    cs.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *cs.object;
    o.setCollisionShape(cs.built.shape.get());
    o.setWorldTransform(ColliderWorldPose(c));
    o.setUserPointer(&cs.actor);
    o.setFriction(c.Material().dynamicFriction);
    o.setRestitution(c.Material().bounciness);
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    cs.actor.trigger = c.IsTrigger();
    cs.actor.body = cs.body;
    cs.actor.dynamic = cs.body && !cs.body->body->IsKinematic();
    cs.actor.layer = c.Owner().Layer();
    if (cs.actor.trigger) {
        // Triggers never sleep, so they notice sleeping bodies and scenery-free zones.
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT;
        o.setActivationState(DISABLE_DEACTIVATION);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    }
    o.setCollisionFlags(flags);
    world.addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    cs.inWorld = true;
    const Transform& t = c.GetTransform();
    cs.cachedPos = t.Position();
    cs.cachedRot = t.Rotation();
}

// ---- bodies ---------------------------------------------------------------------

void WorldImpl::RemoveBodyFromWorld(PhysicsBodyState& bs) {
    if (bs.rb && bs.inWorld) world.removeRigidBody(bs.rb.get());
    bs.inWorld = false;
    if (bs.rb && bs.placeholder) bs.rb->setCollisionShape(bs.placeholder.get());
    bs.compound.reset();
    for (ColliderState* p : bs.parts) p->childIndex = -1;
    bs.parts.clear();
    MarkRebuild(bs);
}

void WorldImpl::DetachFromBody(ColliderState& cs) {
    if (cs.body && cs.childIndex >= 0) {
        // The compound refers to this collider's shape: take it apart now,
        // the body is put back together at the next step.
        RemoveBodyFromWorld(*cs.body);
    }
    cs.childIndex = -1;
    SetBody(cs, nullptr);
}

void WorldImpl::ApplyBodySettings(PhysicsBodyState& bs) {
    PhysicsBody& b = *bs.body;
    btRigidBody& rb = *bs.rb;
    bool kinematic = b.IsKinematic();
    int flags = rb.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    flags &= ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb.setCollisionFlags(flags);
    btVector3 inertia(0, 0, 0);
    if (!kinematic) {
        if (bs.parts.empty()) {
            float i = b.Mass() / 6.0f;  // a unit cube
            inertia = btVector3(i, i, i);
        } else {
            bs.rb->getCollisionShape()->calculateLocalInertia(b.Mass(), inertia);
        }
    }
    rb.setMassProps(kinematic ? 0.0f : b.Mass(), inertia);
    rb.updateInertiaTensor();
    // Drag as a per-step factor 1 / (1 + step * drag), in Bullet's (1 - d)^step form.
    const float step = Engine::kPhysicsStep;
    auto damping = [&](float drag) {
        float f = 1.0f / (1.0f + step * drag);
        return std::clamp(1.0f - std::pow(f, 1.0f / step), 0.0f, 1.0f);
    };
    rb.setDamping(damping(b.Drag()), damping(b.AngularDrag()));
    rb.setLinearFactor(btVector3(b.freezePos_[0] ? 0 : 1, b.freezePos_[1] ? 0 : 1, b.freezePos_[2] ? 0 : 1));
    rb.setAngularFactor(btVector3(b.freezeRot_[0] ? 0 : 1, b.freezeRot_[1] ? 0 : 1, b.freezeRot_[2] ? 0 : 1));
    rb.setSleepingThresholds(0.1f, 0.1f);
    if (kinematic) rb.setActivationState(DISABLE_DEACTIVATION);
    else if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
    if (!bs.parts.empty()) {
        const PhysicsMaterial& m = bs.parts[0]->collider->Material();
        rb.setFriction(m.dynamicFriction);
        rb.setRestitution(m.bounciness);
    }
    // Swept collision once a body moves more than half its thickness in a
    // step, so it cannot pass through a wall or the ground between two steps:
    // an explosion throws a light prop at 100 m/s, two metres a step. It
    // costs nothing while the body moves slower than that.
    rb.setCcdMotionThreshold(0);
    if (!kinematic && !bs.parts.empty()) {
        btVector3 mn, mx;
        rb.getCollisionShape()->getAabb(btTransform::getIdentity(), mn, mx);
        btVector3 half = (mx - mn) * 0.5f;
        float thin = std::max(0.01f, std::min({half.x(), half.y(), half.z()}));
        rb.setCcdMotionThreshold(thin);
        rb.setCcdSweptSphereRadius(thin * 0.8f);
    }
    bs.actor.dynamic = !kinematic;
    bs.actor.layer = b.Owner().Layer();
}

void WorldImpl::RebuildBody(PhysicsBodyState& bs) {
    RemoveBodyFromWorld(bs);
    ClearRebuild(bs);
    PhysicsBody& b = *bs.body;
    const Transform& t = b.GetTransform();
    btTransform pose = ToBt(t.Position(), t.Rotation());
    if (!bs.placeholder) bs.placeholder = std::make_unique<btSphereShape>(0.05f);
    if (!bs.rb) {
        btRigidBody::btRigidBodyConstructionInfo info(b.Mass(), nullptr, bs.placeholder.get());
        bs.rb = std::make_unique<btRigidBody>(info);
        bs.rb->setUserPointer(&bs.actor);
        bs.rb->setWorldTransform(pose);
        bs.rb->setInterpolationWorldTransform(pose);
        bs.rb->setLinearVelocity(ToBt(b.velocity_));
        bs.rb->setAngularVelocity(ToBt(b.angularVelocity_));
    }
    // The body starts from its transform (game code may have moved it since the last step).
    bs.rb->setWorldTransform(pose);
    bs.rb->setInterpolationWorldTransform(pose);
    bs.lastPos = t.Position();
    bs.lastRot = t.Rotation();
    // Parts: every collider assigned to this body but its triggers, in the
    // order they were assigned.
    btTransform inv = pose.inverse();
    for (ColliderState* p : bs.members) {
        if (p->collider->IsTrigger()) continue;
        Collider& c = *p->collider;
        Vector3 scale = c.GetTransform().LossyScale();
        if (p->builtVersion != c.shapeVersion_ || !p->builtForBody || !(p->builtScale == scale) || !p->built.shape)
            BuildShape(*p, true, scale);
        if (p->buildFailed || !p->built.shape) continue;
        p->childLocal = inv * ColliderWorldPose(c);
        p->childIndex = static_cast<int>(bs.parts.size());
        bs.parts.push_back(p);
    }
    // A lone collider sitting exactly on the body needs no compound around it
    // (compound pairs cost far more in Bullet's narrow phase, and building
    // one costs a tree); small compounds go without the tree of children.
    btCollisionShape* shape = nullptr;
    if (bs.parts.empty()) {
        shape = bs.placeholder.get();
    } else if (bs.parts.size() == 1 && &bs.parts[0]->collider->Owner() == &b.Owner() &&
               bs.parts[0]->collider->Center() == Vector3()) {
        shape = bs.parts[0]->built.shape.get();
    } else {
        int n = static_cast<int>(bs.parts.size());
        bs.compound = std::make_unique<btCompoundShape>(n > 8, n);
        for (ColliderState* p : bs.parts) bs.compound->addChildShape(p->childLocal, p->built.shape.get());
        shape = bs.compound.get();
    }
    bs.rb->setCollisionShape(shape);
    ApplyBodySettings(bs);
    int flags = bs.rb->getFlags();
    if (b.UseGravity()) flags &= ~BT_DISABLE_WORLD_GRAVITY;
    else flags |= BT_DISABLE_WORLD_GRAVITY;
    bs.rb->setFlags(flags);
    world.addRigidBody(bs.rb.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    bs.rb->setGravity(b.UseGravity() && !b.IsKinematic() ? world.getGravity() : btVector3(0, 0, 0));
    bs.inWorld = true;
}

// ---- joints -----------------------------------------------------------------------

void WorldImpl::DropJoint(JointState& js) {
    if (js.constraint && js.solved) world.removeConstraint(js.constraint.get());
    js.solved = false;
    js.constraint.reset();
    js.a = js.b = nullptr;
    js.rebuild = true;
    jointsDue = true;
}

void WorldImpl::JointsTouching(btRigidBody* rb) {
    for (auto& j : joints)
        if (j->constraint && (j->a == rb || j->b == rb)) DropJoint(*j);
}

void WorldImpl::RebuildJoint(JointState& js) {
    DropJoint(js);
    js.rebuild = false;
    Joint& j = *js.joint;
    PhysicsBody* own = j.GetComponent<PhysicsBody>();
    PhysicsBody* other = j.ConnectedBody().Get();
    auto ready = [](PhysicsBody* b) { return b && b->state_ && b->state_->rb && b->state_->inWorld; };
    bool lostPartner = j.HasConnectedBody() && !other;
    if (lostPartner) {
        js.rebuild = false;  // its partner is gone for good
        return;
    }
    if (!ready(own) || (other && !ready(other)) || other == own) {
        if (!js.warned)
            Log::Warning("The " + std::string("joint on \"") + j.Name() +
                         "\" needs an active body on its object and a different connected body; it holds nothing");
        js.warned = true;
        js.rebuild = true;  // tried again when the bodies appear
        return;
    }
    const Transform& t = j.GetTransform();
    Vector3 pivotW = t.TransformPoint(j.Anchor());
    Vector3 axisW = t.TransformDirection(j.Axis()).Normalized();
    btRigidBody* ra = own->state_->rb.get();
    btRigidBody* rbB = other ? other->state_->rb.get() : nullptr;
    // A joint tied to the world holds on to Bullet's fixed body, which sits
    // at the origin unturned, so its frame is the world frame itself. (The
    // one-body constructors would put the world's side of a cone at the
    // origin, dragging anything spawned elsewhere back there.)
    btRigidBody& partner = rbB ? *rbB : btTypedConstraint::getFixedBody();
    // A frame whose x axis is the joint axis, in world space, then in each body's space.
    Quaternion frameRot = Quaternion::FromToRotation(Vector3::right(), axisW);
    btTransform frameW = ToBt(pivotW, frameRot);
    btTransform inA = ra->getWorldTransform().inverse() * frameW;
    btTransform inB = partner.getWorldTransform().inverse() * frameW;
    std::unique_ptr<btTypedConstraint> made;
    if (auto* h = dynamic_cast<HingeJoint*>(&j)) {
        // Bullet hinges turn about the frame's z axis.
        Quaternion zToAxis = Quaternion::FromToRotation(Vector3::forward(), axisW);
        btTransform hw = ToBt(pivotW, zToAxis);
        btTransform hA = ra->getWorldTransform().inverse() * hw;
        btTransform hB = partner.getWorldTransform().inverse() * hw;
        auto hinge = std::make_unique<btHingeConstraint>(*ra, partner, hA, hB);
        if (h->UseLimits()) hinge->setLimit(h->MinAngle() * Mathf::Deg2Rad, h->MaxAngle() * Mathf::Deg2Rad);
        made = std::move(hinge);
    } else if (auto* c = dynamic_cast<ConeTwistJoint*>(&j)) {
        auto cone = std::make_unique<btConeTwistConstraint>(*ra, partner, inA, inB);
        cone->setLimit(c->Swing1() * Mathf::Deg2Rad, c->Swing2() * Mathf::Deg2Rad, c->Twist() * Mathf::Deg2Rad);
        made = std::move(cone);
    } else if (auto* s = dynamic_cast<SpringJoint*>(&j)) {
        // Tied to the world: frame A is the anchor on the body, frame B the
        // target in the world; every axis is free and sprung, so the spring
        // pulls the first onto the second.
        btTransform sA(btQuaternion::getIdentity(), ToBt(s->Anchor()));
        btTransform sB = ToBt(s->TargetPosition(), s->TargetRotation());
        btRigidBody& world0 = btTypedConstraint::getFixedBody();
        auto spring = std::make_unique<btGeneric6DofSpring2Constraint>(*ra, world0, sA, sB, RO_XYZ);
        spring->setLinearLowerLimit(btVector3(1, 1, 1));
        spring->setLinearUpperLimit(btVector3(-1, -1, -1));
        spring->setAngularLowerLimit(btVector3(1, 1, 1));
        spring->setAngularUpperLimit(btVector3(-1, -1, -1));
        float m = own->Mass();
        for (int i = 0; i < 6; ++i) {
            bool lin = i < 3;
            spring->enableSpring(i, true);
            spring->setStiffness(i, lin ? s->LinearStiffness(m) : s->AngularStiffness(m), true);
            spring->setDamping(i, lin ? s->LinearDamping(m) : s->AngularDamping(m), true);
            spring->setEquilibriumPoint(i, 0);
        }
        made = std::move(spring);
        rbB = nullptr;
    } else {
        return;
    }
    js.constraint = std::move(made);
    js.a = ra;
    js.b = rbB;
    world.addConstraint(js.constraint.get(), true);
    js.solved = true;
    ra->activate(true);
    if (rbB) rbB->activate(true);
}

// ---- the sync pass ------------------------------------------------------------------

void WorldImpl::RefreshFilters() {
    filterDirty = false;
    btCollisionObjectArray& objs = world.getCollisionObjectArray();
    for (int i = 0; i < objs.size(); ++i) world.refreshBroadphaseProxy(objs[i]);
}

void WorldImpl::Reassign() {
    // Handled in the order they were marked; a collider is marked again only
    // by a later change.
    std::vector<ColliderState*> todo;
    todo.swap(dirty);
    for (ColliderState* p : todo) p->dirty = false;
    for (ColliderState* p : todo) {
        ColliderState& cs = *p;
        Collider& c = *cs.collider;
        PhysicsBodyState* target = BodyFor(c);
        bool part = target && !c.IsTrigger();
        cs.ancestry = AncestryKey(c.Owner());
        bool wasPart = cs.childIndex >= 0;
        if (part) {
            if (!wasPart || cs.body != target) {
                DetachFromBody(cs);
                RemoveStandalone(cs);
                SetBody(cs, target);
                MarkRebuild(*target);
            }
        } else {
            if (wasPart) DetachFromBody(cs);
            if (cs.body != target || !cs.object) {
                SetBody(cs, target);
                RebuildStandalone(cs);
            }
        }
    }
    todo.clear();
    if (dirty.empty()) todo.swap(dirty);  // keep the storage
}

void WorldImpl::Sync() {
    if (!adopted) Adopt();
    if (filterDirty) RefreshFilters();
    // Unnotified changes: a new parent, a new scale, a new layer.
    for (auto& up : colliders) {
        ColliderState& cs = *up;
        Collider& c = *cs.collider;
        if (!cs.dirty && AncestryKey(c.Owner()) != cs.ancestry) MarkDirty(cs);
        bool shapeStale = cs.builtVersion != c.shapeVersion_ || !(cs.builtScale == c.GetTransform().LossyScale());
        if (shapeStale) {
            if (cs.childIndex >= 0) {
                MarkRebuild(*cs.body);
            } else if (cs.object || cs.buildFailed) {
                RemoveStandalone(cs);  // rebuilt by the reassignment below
                MarkDirty(cs);
            }
        }
        if (cs.object && cs.inWorld && cs.actor.layer != c.Owner().Layer()) {
            cs.actor.layer = c.Owner().Layer();
            world.refreshBroadphaseProxy(cs.object.get());
        }
    }
    for (auto& b : bodies) {
        if (b->inWorld && b->actor.layer != b->body->Owner().Layer()) {
            b->actor.layer = b->body->Owner().Layer();
            world.refreshBroadphaseProxy(b->rb.get());
        }
        // A body that moved in the hierarchy is posed in a new order.
        if (uintptr_t a = AncestryKey(b->body->Owner()); a != b->ancestry) {
            b->ancestry = a;
            poseOrderDirty = true;
        }
    }
    SyncStructure();
    SyncPoses();
}

void WorldImpl::SyncStructure() {
    if (!adopted) Adopt();
    if (filterDirty) RefreshFilters();
    if (!dirty.empty()) Reassign();
    // Take apart every body due for rebuilding before any shape it refers to changes.
    for (PhysicsBodyState* b : rebuilds)
        if (b->inWorld) RemoveBodyFromWorld(*b);
    // Rebuilding takes each body off the list.
    while (!rebuilds.empty()) {
        PhysicsBodyState* b = rebuilds.back();
        RebuildBody(*b);
        // Triggers riding on the body learn whether it is dynamic now.
        for (ColliderState* c : b->members)
            if (c->object) c->actor.dynamic = b->actor.dynamic;
    }
    if (!jointsDue) return;
    // A joint whose bodies are not there yet stays due and is tried again.
    bool stillDue = false;
    for (auto& j : joints) {
        if (j->rebuild) RebuildJoint(*j);
        stillDue |= j->rebuild;
    }
    jointsDue = stillDue;
}

void WorldImpl::SyncPoses() {
    for (auto& up : bodies) {
        PhysicsBodyState& bs = *up;
        if (!bs.inWorld) continue;
        PhysicsBody& b = *bs.body;
        const Transform& t = b.GetTransform();
        Vector3 p = t.Position();
        Quaternion r = t.Rotation();
        btRigidBody& rb = *bs.rb;
        if (b.IsKinematic()) {
            // Followed every step; Bullet derives its velocity from the move.
            if (b.hasMovePosition_) p = b.movePosition_;
            if (b.hasMoveRotation_) r = b.moveRotation_;
            btTransform pose = ToBt(p, r);
            if (!SamePose(pose, rb.getWorldTransform())) {
                rb.setWorldTransform(pose);
                world.updateSingleAabb(&rb);
            }
        } else if (!(p == bs.lastPos) || !(r == bs.lastRot) || b.hasMovePosition_ || b.hasMoveRotation_) {
            // Moved by game code (or asked to move): teleport, keeping the velocity.
            if (b.hasMovePosition_) p = b.movePosition_;
            if (b.hasMoveRotation_) r = b.moveRotation_;
            b.hasMovePosition_ = b.hasMoveRotation_ = false;
            btTransform pose = ToBt(p, r);
            rb.setWorldTransform(pose);
            rb.setInterpolationWorldTransform(pose);
            rb.activate(true);
            world.updateSingleAabb(&rb);
            if (!(p == t.Position()) || !(r == t.Rotation())) b.GetTransform().SetPositionAndRotation(p, r);
            bs.lastPos = t.Position();
            bs.lastRot = t.Rotation();
        }
        // Colliders on moving children of the body.
        bool moved = false;
        btTransform inv = rb.getWorldTransform().inverse();
        for (ColliderState* part : bs.parts) {
            if (&part->collider->Owner() == &b.Owner()) continue;  // rigid with the body
            btTransform local = inv * ColliderWorldPose(*part->collider);
            if (!SamePose(local, part->childLocal)) {
                part->childLocal = local;
                if (bs.compound && part->childIndex < bs.compound->getNumChildShapes())
                    bs.compound->updateChildTransform(part->childIndex, local, false);
                moved = true;
            }
        }
        if (moved && bs.compound && bs.rb->getCollisionShape() == bs.compound.get()) {
            bs.compound->recalculateLocalAabb();
            world.updateSingleAabb(&rb);
        }
    }
    for (auto& up : colliders) {
        ColliderState& cs = *up;
        if (!cs.object || !cs.inWorld) continue;
        const Transform& t = cs.collider->GetTransform();
        if (t.Position() == cs.cachedPos && t.Rotation() == cs.cachedRot) continue;
        cs.cachedPos = t.Position();
        cs.cachedRot = t.Rotation();
        cs.object->setWorldTransform(ColliderWorldPose(*cs.collider));
        world.updateSingleAabb(cs.object.get());
    }
}

void WorldImpl::BeforeStep(float) {
    for (auto& up : bodies) {
        PhysicsBodyState& bs = *up;
        if (!bs.inWorld) continue;
        PhysicsBody& b = *bs.body;
        btRigidBody& rb = *bs.rb;
        if (b.IsKinematic()) {
            b.force_ = b.torque_ = b.angularImpulse_ = Vector3();
            b.velocityDirty_ = false;
            bs.preStepVelocity = FromBt(rb.getLinearVelocity());
            continue;
        }
        if (b.sleepRequested_) {
            b.sleepRequested_ = false;
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
            rb.setActivationState(ISLAND_SLEEPING);
        }
        if (b.wakeRequested_) {
            b.wakeRequested_ = false;
            rb.activate(true);
        }
        if (b.velocityDirty_) {
            b.velocityDirty_ = false;
            rb.setLinearVelocity(ToBt(b.velocity_) * rb.getLinearFactor());
            rb.setAngularVelocity(ToBt(b.angularVelocity_) * rb.getAngularFactor());
        }
        if (!(b.force_ == Vector3())) rb.applyCentralForce(ToBt(b.force_));
        if (!(b.torque_ == Vector3())) rb.applyTorque(ToBt(b.torque_));
        if (!(b.angularImpulse_ == Vector3())) rb.applyTorqueImpulse(ToBt(b.angularImpulse_));
        b.force_ = b.torque_ = b.angularImpulse_ = Vector3();
        bs.preStepVelocity = FromBt(rb.getLinearVelocity());
    }
    // A joint with no moving body on either side (a living NPC's ragdoll,
    // kinematic bone to kinematic bone) has nothing to hold: it leaves the
    // solver's list until one of its bodies moves by itself again. (The
    // solver walks that whole list for every island of awake bodies, so
    // thousands of idle ragdoll joints would cost every step.)
    for (auto& j : joints) {
        btTypedConstraint* c = j->constraint.get();
        if (!c) continue;
        const bool moves = !j->a->isStaticOrKinematicObject() || (j->b && !j->b->isStaticOrKinematicObject());
        if (moves == j->solved) continue;
        if (moves) world.addConstraint(c, true);
        else world.removeConstraint(c);
        j->solved = moves;
    }
}

void WorldImpl::AfterStep() {
    // Written parents first: posing a parent carries its children along, and
    // each child is then put where its own body is.
    if (poseOrderDirty) {
        poseOrderDirty = false;
        poseOrder.clear();
        for (auto& b : bodies) {
            b->depth = 0;
            for (SceneObject* o = b->body->Owner().Parent(); o; o = o->Parent()) ++b->depth;
            poseOrder.push_back(b.get());
        }
        std::stable_sort(poseOrder.begin(), poseOrder.end(),
                         [](const PhysicsBodyState* a, const PhysicsBodyState* b) { return a->depth < b->depth; });
    }
    for (PhysicsBodyState* up : poseOrder) {
        PhysicsBodyState& bs = *up;
        if (!bs.inWorld) continue;
        PhysicsBody& b = *bs.body;
        btRigidBody& rb = *bs.rb;
        b.velocity_ = FromBt(rb.getLinearVelocity());
        b.angularVelocity_ = FromBt(rb.getAngularVelocity());
        Transform& t = b.GetTransform();
        if (b.IsKinematic()) {
            if (b.hasMovePosition_ || b.hasMoveRotation_) {
                const btTransform& w = rb.getWorldTransform();
                t.SetPositionAndRotation(FromBt(w.getOrigin()), FromBt(w.getRotation()));
                b.hasMovePosition_ = b.hasMoveRotation_ = false;
            }
            continue;
        }
        if (!rb.isActive()) continue;
        const btTransform& w = rb.getWorldTransform();
        t.SetPositionAndRotation(FromBt(w.getOrigin()), FromBt(w.getRotation()));
        bs.lastPos = t.Position();
        bs.lastRot = t.Rotation();
        if (bs.lastPos.y < killHeight && !bs.lost) {
            bs.lost = true;
            lostScratch.push_back(&bs);
        }
    }
    if (!lostScratch.empty()) RemoveLost(lostScratch);
}

void WorldImpl::RemoveLost(std::vector<PhysicsBodyState*>& lost) {
    Engine* e = Engine::TryGet();
    for (PhysicsBodyState* bs : lost) {
        SceneObject* root = &bs->body->Owner();
        while (root->Parent()) root = root->Parent();
        std::string who = "\"" + root->name + "\"";
        if (root != &bs->body->Owner()) who += " (its part \"" + bs->body->Owner().name + "\")";
        // A root may take its fall itself (a player's character ends its run
        // instead of vanishing): a component of it that hears
        // "FellBelowKillHeight" sets the flag it is handed, and the root stays.
        bool kept = false;
        root->SendMessage("FellBelowKillHeight", MessageArg(&kept));
        if (kept) {
            Log::Info(who + " fell below the kill height, y = " + std::to_string(killHeight) + ", and takes its fall itself");
            continue;
        }
        Log::Info("Removed " + who + ": it fell below the kill height, y = " + std::to_string(killHeight));
        // At the end of the frame, like any destroy; until then it keeps falling.
        if (e) e->Destroy(root);
    }
    lost.clear();
}

#pragma once
// Private to the physics module: the Bullet world and the records that tie
// components to Bullet objects. Nothing outside src/platform/physics
// includes this file.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <map>
#include <unordered_map>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Joint.h"
#include "platform/physics/PhysicsBody.h"

inline btVector3 ToBt(Vector3 v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(Quaternion q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.x(), q.y(), q.z(), q.w()); }
inline btTransform ToBt(Vector3 p, Quaternion q) { return btTransform(ToBt(q.Normalized()), ToBt(p)); }

struct PhysicsBodyState;
struct ColliderState;

// What a Bullet collision object stands for (its user pointer).
struct Actor {
    PhysicsBodyState* body = nullptr;      // the compound of a body
    ColliderState* single = nullptr;       // a static or trigger collider on its own
    int layer = 0;
    bool dynamic = false;
    bool trigger = false;
    bool Bodiless() const;
    // The collider behind a contact or hit on child `index` of this object.
    Collider* ColliderAt(int index) const;
};

// A Bullet shape built from a collider's description at one scale.
struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    std::vector<btVector3> meshVertices;  // storage behind a triangle mesh
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    bool convex = true;
};

struct ColliderState {
    Collider* collider = nullptr;
    size_t slot = 0;  // index in WorldImpl::colliders
    BuiltShape built;
    int builtVersion = -1;
    bool builtForBody = false;
    Vector3 builtScale{1, 1, 1};
    bool buildFailed = false;
    // Where the collider belongs: a body's compound (not a trigger), or its own object.
    PhysicsBodyState* body = nullptr;
    int childIndex = -1;
    std::unique_ptr<btCollisionObject> object;
    bool inWorld = false;
    Actor actor;
    size_t memberIndex = 0;   // index in body->members while body is set
    bool dirty = false;       // due for reassignment (see WorldImpl::dirty)
    size_t dirtyIndex = 0;
    uintptr_t ancestry = 0;   // AncestryKey of its object when last assigned
    uint64_t listenStep = 0;  // WorldImpl::ListenMask, cached for one step
    uint8_t listenMask = 0;
    Vector3 cachedPos;
    Quaternion cachedRot;
    btTransform childLocal;  // pose in the body's frame, when part of a body
};

class MotionState;

struct PhysicsBodyState {
    PhysicsBody* body = nullptr;
    size_t slot = 0;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;  // for a body with no collider
    std::vector<ColliderState*> parts;           // compound child i is parts[i]
    size_t rebuildIndex = 0;                     // in WorldImpl::rebuilds while rebuild is set
    // Every collider assigned to this body (its parts and the triggers
    // riding on it), in the order they were assigned.
    std::vector<ColliderState*> members;
    uintptr_t ancestry = 0;  // AncestryKey of the body's object, for the pose order
    bool rebuild = false;  // set through WorldImpl::MarkRebuild only
    bool inWorld = false;
    Actor actor;
    Vector3 lastPos;       // pose last written to / read from the transform
    Quaternion lastRot;
    Vector3 preStepVelocity;
    bool lost = false;  // fell below the kill height; its root is being destroyed
    int depth = 0;  // ancestors of the body's object, so parents are posed before children
};

struct JointState {
    Joint* joint = nullptr;
    size_t slot = 0;
    std::unique_ptr<btTypedConstraint> constraint;
    btRigidBody* a = nullptr;
    btRigidBody* b = nullptr;
    bool rebuild = true;
    bool warned = false;
    // The constraint is in the solver's list (see WorldImpl::BeforeStep).
    bool solved = false;
};

// One touching pair of colliders, kept between steps for begin/stay/end.
struct ContactPair {
    Ref<Collider> a, b;
    bool trigger = false;
    bool seen = false;
    bool fresh = false;  // first seen this step
    bool awake = false;  // a body of the pair is awake this step
    bool listened = false;  // some component on either side hears this kind of pair
    Vector3 velA, velB;
    std::vector<ContactPoint> points;  // seen from a: normals point from b to a
};

struct WorldImpl : public btOverlapFilterCallback {
    WorldImpl();
    ~WorldImpl() override;

    // ---- the Bullet world ----
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    // ---- records ----
    std::vector<std::unique_ptr<ColliderState>> colliders;
    std::vector<std::unique_ptr<PhysicsBodyState>> bodies;
    std::vector<std::unique_ptr<JointState>> joints;
    // Colliders whose body may have changed: new, switched, reshaped,
    // re-parented, or members of a body that came or went. Only these are
    // reassigned, so a structure change costs what it touched.
    std::vector<ColliderState*> dirty;
    // Bodies due for rebuilding (their `rebuild` flag set).
    std::vector<PhysicsBodyState*> rebuilds;
    // Some joint may have its `rebuild` flag set. Every query readies the
    // world first, so the joints are not walked while none is due.
    bool jointsDue = false;
    bool filterDirty = false;
    bool adopted = false;
    uint32_t ignoreMatrix[32] = {};
    float killHeight = -Mathf::Infinity;
    const void* killSource = nullptr;
    // Removes the roots of bodies that fell below the kill height.
    void RemoveLost(std::vector<PhysicsBodyState*>& lost);  // bit b of row a: layers a and b do not collide
    // Touching pairs by PairKey of their colliders' instance ids.
    std::unordered_map<uint64_t, ContactPair> pairs;
    static uint64_t PairKey(int a, int b) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
    }
    std::vector<PhysicsBodyState*> lostScratch;
    std::vector<PhysicsBodyState*> poseOrder;  // bodies by depth, rebuilt with the structure
    bool poseOrderDirty = true;

    // ---- registration (PhysicsWorld.cpp) ----
    void Add(Collider& c);
    void Remove(Collider& c);
    void Add(PhysicsBody& b);
    void Remove(PhysicsBody& b);
    void Add(Joint& j);
    void Remove(Joint& j);
    void Adopt();

    // ---- bringing Bullet in line with the scene (WorldSync.cpp) ----
    void Sync();
    // Structural changes only (new, removed, switched, reshaped parts), for queries.
    void SyncStructure();
    void Reassign();
    void MarkDirty(ColliderState& cs);
    void MarkRebuild(PhysicsBodyState& bs);
    void ClearRebuild(PhysicsBodyState& bs);
    void ClearDirty(ColliderState& cs);
    // Moves a collider's membership to another body (or none).
    void SetBody(ColliderState& cs, PhysicsBodyState* body);
    // Marks the registered colliders on `root` and its descendants dirty.
    void MarkSubtreeDirty(SceneObject& root);
    bool BuildShape(ColliderState& cs, bool forBody, Vector3 scale);
    void RebuildBody(PhysicsBodyState& bs);
    void DetachFromBody(ColliderState& cs);
    void RemoveBodyFromWorld(PhysicsBodyState& bs);
    void RebuildStandalone(ColliderState& cs);
    void RemoveStandalone(ColliderState& cs);
    void RebuildJoint(JointState& js);
    void DropJoint(JointState& js);
    void JointsTouching(btRigidBody* rb);
    void ApplyBodySettings(PhysicsBodyState& bs);
    void SyncPoses();
    void BeforeStep(float step);
    void AfterStep();
    void RefreshFilters();
    PhysicsBodyState* BodyFor(const Collider& c) const;

    // ---- the step (PhysicsWorld.cpp) ----
    void Step(float step);

    // ---- events (WorldEvents.cpp) ----
    void CollectAndDeliver();
    void Deliver(ContactPair& p, int phase);
    // Appends the components that hear `hook` about `self` (on its
    // object, and on its body's object when that is an ancestor) to
    // `listeners`; false when there are none.
    bool GatherListeners(Collider& self, uint8_t hook);
    // Kept between steps so delivery reuses their storage.
    std::vector<uint64_t> begun, stays, ends;
    // The contact hooks of the components that hear about `c` (see
    // GatherListeners), worked out once per step.
    uint8_t ListenMask(Collider& c);
    // Whether any component on either side hears this kind of pair.
    bool Listened(ContactPair& p);
    uint64_t eventStep = 0;
    std::vector<Ref<Component>> listeners;
    std::vector<ContactPoint> contactScratch;

    // ---- layer filter ----
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    bool LayersCollide(int a, int b) const { return !((ignoreMatrix[a] >> b) & 1u); }
};

// Changes whenever an object or any of its ancestors gets a new parent (a
// hash of the chain of parents), so a scan can tell cheaply that a collider
// may belong to another body now.
uintptr_t AncestryKey(const SceneObject& o);

// The world pose of a collider's shape: its object's pose moved by the scaled centre.
btTransform ColliderWorldPose(const Collider& c);

#pragma once
// Queries on the physics world and its layer collision matrix. Every query
// takes a layer mask (by default every layer but "Ignore Raycast") and
// whether trigger colliders count (by default they do not). Switched-off
// colliders are never found. Casts ignore colliders that already overlap the
// shape (or contain the ray's origin) where the cast starts. With no physics
// world in the engine, queries find nothing.
//
// Distances are in metres along the unit direction; a non-finite or
// non-positive maximum distance is taken as the longest cast, 5000 m. A zero
// direction, a non-positive radius or half extent or a non-finite input finds
// nothing.
#include <vector>

#include "platform/math/Math.h"

class Collider;
class PhysicsBody;
class SceneObject;

enum class QueryTriggers { Ignore, Collide };

struct RaycastHit {
    Collider* collider = nullptr;
    PhysicsBody* body = nullptr;  // the collider's body, null for static scenery
    Vector3 point;                // world position of the first touch
    Vector3 normal;               // surface normal there, unit, facing the caster
    float distance = 0;           // along the cast direction from its origin
    SceneObject* Object() const;  // the collider's object
};

class Physics {
public:
    static constexpr float kMaxCastDistance = 5000.0f;

    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                        LayerMask mask = LayerMask::DefaultQuery(), QueryTriggers triggers = QueryTriggers::Ignore);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                        LayerMask mask = LayerMask::DefaultQuery(), QueryTriggers triggers = QueryTriggers::Ignore);
    // Every collider along the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                                              LayerMask mask = LayerMask::DefaultQuery(),
                                              QueryTriggers triggers = QueryTriggers::Ignore);

    // A sphere of `radius` swept from `origin`; `hit.point` is where it first touches.
    static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                           float maxDistance = Mathf::Infinity, LayerMask mask = LayerMask::DefaultQuery(),
                           QueryTriggers triggers = QueryTriggers::Ignore);
    static std::vector<RaycastHit> SphereCastAll(Vector3 origin, float radius, Vector3 direction,
                                                 float maxDistance = Mathf::Infinity,
                                                 LayerMask mask = LayerMask::DefaultQuery(),
                                                 QueryTriggers triggers = QueryTriggers::Ignore);

    // A box of `halfExtents`, turned by `orientation`, swept from `center`.
    static bool BoxCast(Vector3 center, Vector3 halfExtents, Vector3 direction, RaycastHit& hit,
                        Quaternion orientation = Quaternion::identity(), float maxDistance = Mathf::Infinity,
                        LayerMask mask = LayerMask::DefaultQuery(), QueryTriggers triggers = QueryTriggers::Ignore);
    static std::vector<RaycastHit> BoxCastAll(Vector3 center, Vector3 halfExtents, Vector3 direction,
                                              Quaternion orientation = Quaternion::identity(),
                                              float maxDistance = Mathf::Infinity,
                                              LayerMask mask = LayerMask::DefaultQuery(),
                                              QueryTriggers triggers = QueryTriggers::Ignore);

    // Colliders touching or inside the sphere, each once, in no set order.
    static std::vector<Collider*> OverlapSphere(Vector3 center, float radius,
                                                LayerMask mask = LayerMask::DefaultQuery(),
                                                QueryTriggers triggers = QueryTriggers::Ignore);
    // The collider OverlapSphere would list first, found without looking at
    // the rest; null when the sphere touches nothing.
    static Collider* OverlapSphereFirst(Vector3 center, float radius, LayerMask mask = LayerMask::DefaultQuery(),
                                        QueryTriggers triggers = QueryTriggers::Ignore);
    static bool CheckSphere(Vector3 center, float radius, LayerMask mask = LayerMask::DefaultQuery(),
                            QueryTriggers triggers = QueryTriggers::Ignore);

    // Placing a hierarchy (a template copy just made) where it would stand
    // inside static scenery: the move that takes every solid collider under
    // `root` out of the static colliders it overlaps, found from penetration
    // depths a contact at a time (a few rounds at most); a way out that ends
    // lower than it started would sink the copy, so then it goes straight up
    // out of what it overlaps, or not at all. True with `offset`
    // set (zero when it stands clear already, or without a physics world);
    // false when no move of at most `maxPush` metres clears it. Triggers,
    // the hierarchy's own colliders, concave meshes under `root` and layer
    // pairs that do not collide are left out.
    static bool PlacementPushOut(SceneObject& root, Vector3& offset, float maxPush = kMaxPlacementPush);
    // Moves `root` by its push-out and returns true; false, with `root`
    // left where it is, when it cannot be cleared (callers then drop it).
    static bool PushOutOfScenery(SceneObject& root, float maxPush = kMaxPlacementPush);
    static constexpr float kMaxPlacementPush = 3.0f;

    // The layer collision matrix: colliders on layers a and b pass through
    // each other while ignored. Layers outside 0..31 are refused with a warning.
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int a, int b);

    // Queries see what was added, removed, switched on or off or reshaped
    // through the components at once, and transforms moved by game code from
    // the next physics step on. This pushes moved transforms (and new layers
    // and scales) into the world now.
    static void SyncTransforms();

    static Vector3 Gravity();
    static void SetGravity(Vector3 g);
};

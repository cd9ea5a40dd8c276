#pragma once
// An object that walks the navigation mesh. Give it a destination and it
// plans a path at the next navigation update and then moves its object along
// the mesh surface towards the path's next corner, at `speed`, speeding up
// and slowing down at `acceleration`, and (with updateRotation) turning
// towards its motion at `angularSpeed`. It never leaves the mesh: every move
// slides along the mesh boundary instead of crossing it.
//
// Root motion: SetVelocity(v) makes the next update move the object by v x dt
// (still constrained to the mesh) instead of by the agent's own steering; the
// animation sets it every frame from the clips' motion, so walking speed comes
// from the animation and the agent only keeps it on the mesh and on its path.
//
// Destinations:
//   - a finite point within 2 units sideways / 4 vertically of the mesh: true;
//     the path is planned at the next update (PathPending() until then);
//   - a reachable end plans a complete path; an end on a part of the mesh the
//     agent cannot walk to plans a partial path to the nearest reachable
//     point, PathStatus() Partial, and the agent goes there;
//   - an infinite point, or one nowhere near the mesh: false; the path is
//     cleared and the agent stays where it is.
//
// Reports (all harmless at any time):
//   RemainingDistance()  along the path from the agent to its end; 0 once
//                        there; +infinity while there is no path, while a
//                        path is pending for the first time, and while the
//                        agent is disabled or off the mesh;
//   DesiredVelocity()    towards the next corner at `speed` (slowing over the
//                        last stretch), zero once within stoppingDistance, with
//                        no path, when stopped, or disabled;
//   Velocity()           the velocity the agent moved with in its last update.
//
// A disabled agent (or one on an inactive object) does not move its object,
// refuses destinations (false) and keeps the destination it had; enabling it
// again puts it back on the mesh at its object's position with no path.
// Warp(p) puts it at the nearest mesh point to p and clears its path.
#include <limits>
#include <memory>

#include "platform/math/Math.h"
#include "platform/nav/NavMesh.h"
#include "platform/scene/Component.h"

struct NavAgentState;

class NavAgent final : public Component {
public:
    NavAgent();
    ~NavAgent() override;

    // ---- tunables (authored) ---------------------------------------------
    float speed = 3.5f;            // units per second
    float acceleration = 8.0f;     // units per second squared
    float angularSpeed = 120.0f;   // degrees per second (updateRotation)
    float stoppingDistance = 0.0f; // arrival radius around the end of the path
    float radius = 0.4f;           // for keeping agents apart
    float height = 1.8f;
    bool autoBraking = true;       // slow down over the last stretch of a path
    bool updatePosition = true;    // the agent moves its object
    bool updateRotation = true;    // the agent turns its object towards its motion

    // ---- destination and path ---------------------------------------------
    bool SetDestination(Vector3 destination);
    // The last destination asked for while enabled, accepted or refused (the
    // infinite vector before the first), so a refused infinite one reads back
    // as infinite.
    Vector3 Destination() const;
    void ResetPath();
    bool HasPath() const;
    bool PathPending() const;
    NavPathStatus PathStatus() const;
    // The corners of the current path from the agent's position to its end.
    NavPath CurrentPath() const;
    float RemainingDistance() const;
    bool IsStopped() const { return isStopped_; }
    // A stopped agent keeps its path but does not follow it.
    void SetStopped(bool stopped) { isStopped_ = stopped; }

    // ---- motion -----------------------------------------------------------
    Vector3 Velocity() const;
    // Root motion: the next update moves the agent by v x dt along the mesh.
    void SetVelocity(Vector3 v);
    Vector3 DesiredVelocity() const;
    // Where the agent is on the mesh (the object's position while updatePosition).
    Vector3 NextPosition() const;
    bool IsOnNavMesh() const;
    // False when no mesh point is near `position`; the agent then stays.
    bool Warp(Vector3 position);

    void VisitFields(FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // ---- for the navigation module ------------------------------------------
    static const std::vector<NavAgent*>& All();
    void UpdateAgent(float dt, Vector3 separation);

private:
    bool Place(Vector3 position);
    void Plan();
    void FindCorners();
    std::unique_ptr<NavAgentState> state_;
    bool isStopped_ = false;
    int registryIndex_ = -1;
};

/*
 * Walks scene objects over a Detour navigation mesh. Calls such as SetDestination and SetVelocity
 * mostly record a request in NavAgentState, and UpdateAgent acts on it once per step. It first
 * re-places the agent if the mesh or the object changed, then slides the path's end or plans anew,
 * then steers, moves along the corridor and writes the transform. Place has to succeed before Plan
 * can run, since planning starts from the polygon the corridor stands on. Agents also register
 * themselves in a shared list that All() hands out.
 */
#include "platform/nav/NavAgent.h"

#include <DetourPathCorridor.h>

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/nav/NavMeshData.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/scene/SceneObject.h"

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int kMaxCorners = 16;
// How far from the mesh a destination or a placement may be.
const Vector3 kSnapExtents{2.0f, 4.0f, 2.0f};
// A transform moved by someone else by more than this is taken as a jump
// (the agent re-places itself) rather than as a slide along the mesh.
constexpr float kJumpDistance = 1.0f;
// A destination that moves less than this from the last one (a chased
// target) slides the path's end along the mesh; a full plan still follows
// at least once a second, or at once when the slide is blocked.
constexpr float kRetargetDistance = 1.0f;
// Compared with sincePlan only while a retarget is being handled, so an agent whose destination
// stands still is not planned again on a timer.
constexpr float kReplanInterval = 1.0f;

// A function-local static is built on first use, so registration does not depend on the order in
// which globals are initialised. The list's order is not stable, because removal moves the last
// agent into the gap.
std::vector<NavAgent*>& Registry() {
    static std::vector<NavAgent*> all;
    return all;
}
Vector3 Flat(Vector3 v) { return {v.x, 0.0f, v.z}; }
}  // namespace

// Defined here so that the header needs no Detour types. The corridor and position mean something
// only while placed is true.
struct NavAgentState {
    dtPathCorridor corridor;
    bool placed = false;
    // The mesh the corridor's polygon references belong to; references from one mesh must not be
    // used on another.
    int meshVersion = -1;
    Vector3 position;        // on the mesh
    // What the agent last put in the transform. A transform that differs from it was moved by
    // someone else; the infinite start value makes the first comparison count as such a move.
    Vector3 lastWritten = Vector3::positiveInfinity();
    Vector3 destination = Vector3::positiveInfinity();
    bool hasPath = false;
    bool planPending = false;
    bool retarget = false;       // the end moved a little: slide it instead of planning anew
    float sincePlan = 0;         // seconds since the last full plan
    bool everPlanned = false;
    NavPathStatus status = NavPathStatus::Invalid;
    float corners[kMaxCorners * 3];
    int ncorners = 0;
    bool cornersReachEnd = true;
    float remaining = kInf;
    Vector3 velocity, desired;
    Vector3 velocityOverride;
    // Lasts for one update: UpdateAgent clears it when it takes the velocity.
    bool hasOverride = false;
    // The corridor's buffer must exist before any reset. It has the same capacity as the array in
    // Plan, so any path found there fits.
    NavAgentState() { corridor.init(NavMeshData::kMaxPathPolys); }
};

NavAgent::NavAgent() : state_(std::make_unique<NavAgentState>()) {}
// Defined where NavAgentState is complete, as unique_ptr needs. An agent still listed leaves the
// registry here, or the list would keep a dangling pointer.
NavAgent::~NavAgent() {
    if (registryIndex_ >= 0) OnDestroy();
}

const std::vector<NavAgent*>& NavAgent::All() { return Registry(); }

void NavAgent::VisitFields(FieldVisitor& v) {
    v("speed", speed);
    v("acceleration", acceleration);
    v("angularSpeed", angularSpeed);
    v("stoppingDistance", stoppingDistance);
    v("radius", radius);
    v("height", height);
    v("autoBraking", autoBraking);
    v("updatePosition", updatePosition);
    v("updateRotation", updateRotation);
}

// Disabling does not leave the registry, so the index check stops an agent enabled a second time
// from being listed twice.
void NavAgent::OnEnable() {
    if (registryIndex_ < 0) {
        registryIndex_ = static_cast<int>(Registry().size());
        Registry().push_back(this);
    }
    // Back on the mesh where the object now stands, with no path.
    auto& s = *state_;
    s.placed = false;
    s.hasPath = s.planPending = false;
    s.status = NavPathStatus::Invalid;
    s.remaining = kInf;
    s.velocity = s.desired = {};
    s.hasOverride = false;
    // A failure is not final: placed stays false and UpdateAgent tries again from the object's
    // position.
    Place(GetTransform().Position());
}

void NavAgent::OnDisable() {
    auto& s = *state_;
    s.hasPath = s.planPending = false;
    s.status = NavPathStatus::Invalid;
    s.remaining = kInf;
    s.velocity = s.desired = {};
    s.hasOverride = false;
    s.ncorners = 0;
}

// Removes by moving the last entry into the gap. With [A, B, C], removing A puts C in slot 0, sets
// C's index to 0 and leaves [C, B]. The agent's own index is set to -1 last, because when it is
// the last entry the swap writes that same index.
void NavAgent::OnDestroy() {
    auto& reg = Registry();
    if (registryIndex_ >= 0 && registryIndex_ < static_cast<int>(reg.size()) && reg[registryIndex_] == this) {
        reg[registryIndex_] = reg.back();
        reg[registryIndex_]->registryIndex_ = registryIndex_;
        reg.pop_back();
    }
    registryIndex_ = -1;
}

// Snaps p to the mesh and restarts the corridor as a single polygon. That drops the planned route
// but leaves hasPath alone, so a caller that wants to keep travelling must set planPending.
bool NavAgent::Place(Vector3 p) {
    auto& s = *state_;
    NavigationSystem* nav = NavigationSystem::Current();
    s.placed = false;
    if (!nav || !nav->Data()) return false;
    s.meshVersion = nav->MeshVersion();
    Vector3 onMesh;
    dtPolyRef ref = nav->Data()->Nearest(p, kSnapExtents, &onMesh);
    if (!ref) {
        Log::WarningOnce("nav-off-mesh-" + Owner().name,
                         "navigation agent on " + Owner().name + " is not near the navigation mesh; it stays put");
        return false;
    }
    float pos[3] = {onMesh.x, onMesh.y, onMesh.z};
    s.corridor.reset(ref, pos);
    s.position = onMesh;
    s.placed = true;
    return true;
}

// Checks and records the request without searching for a path. A disabled agent returns before
// anything is stored, while a refused point is stored after the path is cleared.
bool NavAgent::SetDestination(Vector3 d) {
    auto& s = *state_;
    if (!IsActiveAndEnabled()) return false;
    NavigationSystem* nav = NavigationSystem::Current();
    if (!d.IsFinite() || !nav || !nav->Data() || !nav->Data()->Nearest(d, kSnapExtents, nullptr)) {
        ResetPath();
        s.destination = d;
        return false;
    }
    // The same destination again (a patrol that repeats it every frame) keeps its path.
    if (d == s.destination && (s.hasPath || s.planPending)) return true;
    // Sliding needs a complete path, because a partial one ends somewhere other than the
    // destination. The distance is taken from the last request, not the last plan: a target moving
    // 0.3 per frame passes each time (0.09 < 1), and kReplanInterval bounds how far that drifts.
    if (s.hasPath && !s.planPending && s.status == NavPathStatus::Complete &&
        (d - s.destination).SqrMagnitude() < kRetargetDistance * kRetargetDistance) {
        s.destination = d;
        s.retarget = true;
        return true;
    }
    s.retarget = false;
    s.destination = d;
    s.planPending = true;
    return true;
}

Vector3 NavAgent::Destination() const { return state_->destination; }

// Leaves the destination and current velocity alone, so a moving agent slows down over the next
// updates instead of halting at once.
void NavAgent::ResetPath() {
    auto& s = *state_;
    s.hasPath = s.planPending = s.retarget = false;
    s.status = NavPathStatus::Invalid;
    s.ncorners = 0;
    s.remaining = kInf;
    s.desired = {};
    // Shrinks the corridor to the polygon underfoot, which still lets SetVelocity move the agent
    // without a path.
    if (s.placed) {
        float pos[3] = {s.position.x, s.position.y, s.position.z};
        s.corridor.reset(s.corridor.getFirstPoly(), pos);
    }
}

bool NavAgent::HasPath() const { return IsActiveAndEnabled() && state_->hasPath; }
bool NavAgent::PathPending() const { return IsActiveAndEnabled() && state_->planPending; }
NavPathStatus NavAgent::PathStatus() const {
    return IsActiveAndEnabled() ? state_->status : NavPathStatus::Invalid;
}

NavPath NavAgent::CurrentPath() const {
    NavPath p;
    const auto& s = *state_;
    if (!HasPath()) return p;
    p.status = s.status;
    p.corners.push_back(s.position);
    for (int i = 0; i < s.ncorners; ++i) p.corners.push_back(FromDt(&s.corners[i * 3]));
    return p;
}

// The placed check matters because remaining keeps its old value when the mesh goes away.
float NavAgent::RemainingDistance() const {
    if (!IsActiveAndEnabled() || !state_->placed) return kInf;
    return state_->remaining;
}

Vector3 NavAgent::Velocity() const { return IsActiveAndEnabled() ? state_->velocity : Vector3{}; }
// The last call before an update wins. The value also becomes the current velocity, so later
// steering speeds up or slows down from it.
void NavAgent::SetVelocity(Vector3 v) {
    if (!v.IsFinite()) return;
    state_->velocityOverride = v;
    state_->hasOverride = true;
    state_->velocity = v;
}
Vector3 NavAgent::DesiredVelocity() const { return IsActiveAndEnabled() ? state_->desired : Vector3{}; }
Vector3 NavAgent::NextPosition() const {
    return state_->placed ? state_->position : GetTransform().Position();
}
bool NavAgent::IsOnNavMesh() const { return IsActiveAndEnabled() && state_->placed; }

// The path is cleared before the new place is known, so a failed warp loses it too. The object is
// then not moved, and the next update tries to place the agent at the object's position.
bool NavAgent::Warp(Vector3 p) {
    if (!p.IsFinite()) return false;
    auto& s = *state_;
    s.hasPath = s.planPending = false;
    s.status = NavPathStatus::Invalid;
    s.remaining = kInf;
    s.velocity = s.desired = {};
    if (!Place(p)) return false;
    if (updatePosition) {
        GetTransform().SetPosition(s.position);
        s.lastWritten = s.position;
    }
    return true;
}

// Relies on UpdateAgent having checked the mesh and placed the agent. The request is cleared
// first, so a failed search is not repeated every update.
void NavAgent::Plan() {
    auto& s = *state_;
    s.planPending = false;
    s.retarget = false;
    s.sincePlan = 0;
    s.everPlanned = true;
    NavMeshData* data = NavigationSystem::Current()->Data();
    Vector3 end;
    dtPolyRef endRef = data->Nearest(s.destination, kSnapExtents, &end);
    dtPolyRef startRef = s.corridor.getFirstPoly();
    if (!endRef || !startRef) {
        ResetPath();
        return;
    }
    dtPolyRef polys[NavMeshData::kMaxPathPolys];
    int n = 0;
    const float* start = s.corridor.getPos();
    float e[3] = {end.x, end.y, end.z};
    dtStatus st = data->Query()->findPath(startRef, endRef, start, e, data->Filter(), polys, &n,
                                          NavMeshData::kMaxPathPolys);
    if (dtStatusFailed(st) || n == 0) {
        ResetPath();
        return;
    }
    bool partial = polys[n - 1] != endRef || dtStatusDetail(st, DT_PARTIAL_RESULT);
    // The corridor's target has to lie on its last polygon. If the end is on polygon 9 but the
    // search stops at 6, the end becomes the point of 6 closest to it.
    if (polys[n - 1] != endRef) data->Query()->closestPointOnPoly(polys[n - 1], e, e, nullptr);
    s.corridor.setCorridor(e, polys, n);
    s.hasPath = true;
    s.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    FindCorners();
}

// Must run again after each change to the corridor or position, since steering, braking and
// RemainingDistance read its results. It needs a current mesh.
void NavAgent::FindCorners() {
    auto& s = *state_;
    NavMeshData* data = NavigationSystem::Current()->Data();
    unsigned char flags[kMaxCorners];
    dtPolyRef refs[kMaxCorners];
    s.ncorners = s.corridor.findCorners(s.corners, flags, refs, kMaxCorners, data->Query(), data->Filter());
    // No corners means the agent is practically at the end, as Detour drops corners very close to
    // the agent; remaining then comes out as 0.
    s.cornersReachEnd = s.ncorners == 0 || (flags[s.ncorners - 1] & DT_STRAIGHTPATH_END);
    // Corners beyond the sixteenth are not known; the straight line from the
    // last known corner to the end stands in for them (a lower bound).
    float d = 0;
    Vector3 prev = s.position;
    // From (0,0,0) with corners (3,0,0) and (3,0,4) this gives 3 + 4 = 7.
    for (int i = 0; i < s.ncorners; ++i) {
        Vector3 c = FromDt(&s.corners[i * 3]);
        d += Vector3::Distance(prev, c);
        prev = c;
    }
    if (!s.cornersReachEnd) d += Vector3::Distance(prev, FromDt(s.corridor.getTarget()));
    s.remaining = d;
}

void NavAgent::UpdateAgent(float dt, Vector3 separation) {
    auto& s = *state_;
    NavigationSystem* nav = NavigationSystem::Current();
    if (!nav || !nav->Data()) {
        s.placed = false;
        return;
    }
    Transform& t = GetTransform();
    Vector3 objectPos = t.Position();
    // Place builds a new corridor on the current mesh, so an existing path is turned into a
    // pending plan.
    if (!s.placed || s.meshVersion != nav->MeshVersion()) {
        bool hadPath = s.hasPath || s.planPending;
        if (!Place(objectPos)) return;
        s.lastWritten = s.position;
        if (hadPath) s.planPending = true;
    } else if (updatePosition && (objectPos - s.lastWritten).SqrMagnitude() > 1e-6f) {
        // Someone else moved the object: follow it, along the mesh for a
        // small move, by re-placing for a jump.
        if (Vector3::Distance(objectPos, s.position) < kJumpDistance) {
            float p[3] = {objectPos.x, objectPos.y, objectPos.z};
            NavMeshData* data = nav->Data();
            // Keeps the rest of the corridor, so a small push does not cost a new plan.
            s.corridor.movePosition(p, data->Query(), data->Filter());
            s.position = FromDt(s.corridor.getPos());
        } else {
            bool hadPath = s.hasPath || s.planPending;
            if (!Place(objectPos)) return;
            if (hadPath) s.planPending = true;
        }
    }
    s.sincePlan += std::max(0.0f, dt);
    if (s.retarget && !s.planPending) {
        s.retarget = false;
        NavMeshData* data = nav->Data();
        float p[3] = {s.destination.x, s.destination.y, s.destination.z};
        bool moved = s.corridor.moveTargetPosition(p, data->Query(), data->Filter());
        Vector3 got = FromDt(s.corridor.getTarget());
        // Height is ignored because a destination may lie up to 4 units above or below the mesh.
        // An end that stops 0.2 short gives 0.04 > 0.0025, so a full plan follows.
        Vector3 off = got - s.destination;
        off.y = 0;
        if (!moved || off.SqrMagnitude() > 0.05f * 0.05f || s.sincePlan >= kReplanInterval) s.planPending = true;
    }
    // Comes before the dt check, so a request is answered even in an update with no time step.
    if (s.planPending) Plan();
    if (dt <= 0.0f) return;

    NavMeshData* data = nav->Data();
    if (s.hasPath) FindCorners();

    // Steering: towards the next corner at `speed`, braking over the last stretch.
    Vector3 desired;
    // The small floor lets an agent with stoppingDistance 0 arrive, as the remaining length rarely
    // reaches exactly zero.
    bool arrived = !s.hasPath || s.remaining <= std::max(stoppingDistance, 1e-3f);
    if (!arrived && !isStopped_ && s.ncorners > 0) {
        Vector3 dir = Flat(FromDt(&s.corners[0]) - s.position).Normalized();
        float scale = 1.0f;
        if (autoBraking && s.cornersReachEnd) {
            // Braking distance is v²/2a. With the defaults that is 12.25 / 16 = 0.77, so twice the
            // radius, 0.8, is used.
            float brake = std::max(radius * 2.0f, speed * speed / (2.0f * std::max(acceleration, 0.01f)));
            float left = s.remaining - stoppingDistance;
            // The square root matches constant deceleration: 0.2 left of 0.8 gives half speed. The
            // floor of 0.1 keeps the agent from creeping ever slower without arriving.
            if (left < brake) scale = std::max(0.1f, std::sqrt(std::max(0.0f, left) / brake));
        }
        desired = dir * (speed * scale);
        // Clamping the sum lets neighbours turn the agent aside without pushing it beyond its
        // speed.
        if (separation.SqrMagnitude() > 0.0f)
            desired = Vector3::ClampMagnitude(desired + separation, std::max(speed, 0.0f));
    }
    s.desired = desired;

    Vector3 v;
    bool driven = s.hasOverride;
    if (driven) {
        v = s.velocityOverride;
        s.hasOverride = false;
    } else {
        v = Vector3::MoveTowards(s.velocity, desired, acceleration * dt);
        // Replaces the line above, again starting from s.velocity: at acceleration 8 and dt 0.02
        // it sheds 0.32 instead of 0.16.
        if (arrived || isStopped_) v = Vector3::MoveTowards(s.velocity, {}, acceleration * dt * 2.0f);
    }
    // Movement is horizontal; the corridor supplies the height from the mesh.
    Vector3 step = Flat(v) * dt;
    // Steering never carries the agent past the end of its path.
    if (!driven && s.hasPath && s.cornersReachEnd && step.Magnitude() > s.remaining)
        step = step.Normalized() * s.remaining;
    if (step.SqrMagnitude() > 1e-12f) {
        Vector3 target = s.position + step;
        float p[3] = {target.x, target.y, target.z};
        s.corridor.movePosition(p, data->Query(), data->Filter());
        s.position = FromDt(s.corridor.getPos());
        // Brings the corners and remaining distance up to date for callers that ask between
        // updates.
        if (s.hasPath) FindCorners();
    }
    s.velocity = driven ? v : step / dt;

    if (updatePosition) {
        t.SetPosition(s.position);
        s.lastWritten = s.position;
    }
    Vector3 flatV = Flat(s.velocity);
    // Below 0.1 units per second the direction is too unsteady to face. At 120 degrees per second
    // and dt 0.02 the turn is at most 2.4 degrees.
    if (updateRotation && flatV.SqrMagnitude() > 0.01f) {
        Quaternion want = Quaternion::LookRotation(flatV.Normalized());
        t.SetRotation(Quaternion::RotateTowards(t.Rotation(), want, angularSpeed * dt));
    }
}

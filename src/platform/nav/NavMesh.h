#pragma once
// Queries on the navigation mesh of the running engine's NavigationSystem.
// Positions are world units; a point is "on the mesh" when it lies on the
// walkable surface the bake produced (which floats a little above the floor
// geometry, by up to the bake's cell height).
//
// Every call is harmless without a baked mesh: it reports no hit / an invalid
// path. Infinite or NaN inputs are treated the same way.
#include <limits>
#include <vector>

#include "platform/math/Math.h"

struct NavMeshHit {
    Vector3 position = Vector3::positiveInfinity();  // the nearest point on the mesh
    float distance = std::numeric_limits<float>::infinity();  // from the query point
    bool hit = false;
};

enum class NavPathStatus {
    Complete,  // the last corner is the requested end
    Partial,   // the end cannot be reached; the last corner is the nearest reachable point
    Invalid,   // no path: no mesh, or a point that is nowhere near the mesh
};

struct NavPath {
    std::vector<Vector3> corners;  // from the start point to the end, both included
    NavPathStatus status = NavPathStatus::Invalid;
    // Sum of the straight legs between corners (0 for fewer than two corners).
    float Length() const;
    void Clear() {
        corners.clear();
        status = NavPathStatus::Invalid;
    }
};

class NavMesh {
public:
    // The nearest point on the mesh, of any area, within `maxDistance` of
    // `point` (a sphere, not a box). True with `hit` filled when one exists;
    // false with hit.hit = false otherwise (nothing in range, no mesh).
    static bool SamplePosition(Vector3 point, float maxDistance, NavMeshHit& hit);

    // The corners of the shortest path from `from` to `to`, each end first
    // snapped to the mesh (within 2 units sideways and 4 vertically). True for
    // a complete or partial path; false (status Invalid, no corners) when
    // either end is off the mesh or there is no mesh. Up to 256 corners.
    static bool CalculatePath(Vector3 from, Vector3 to, NavPath& path);

    // Whether the running engine has a baked navigation mesh.
    static bool IsBaked();
};

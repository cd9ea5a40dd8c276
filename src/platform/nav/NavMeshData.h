#pragma once
// A baked Detour navigation mesh with its query object. Internal to the nav
// module: this header brings in Detour and must not reach game code.
#include <memory>
#include <string>
#include <vector>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "platform/math/Math.h"
#include "platform/nav/NavBuildSettings.h"
#include "platform/nav/NavMesh.h"

class NavMeshData {
public:
    NavMeshData();
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    // Bakes a solo mesh from world triangles (three indices each, counter-
    // clockwise seen from above for a floor). False with `error` set when
    // the input is empty or nothing walkable remains.
    bool Build(const std::vector<Vector3>& vertices, const std::vector<int>& indices, const NavBuildSettings& s,
               std::string& error);

    dtNavMesh* Mesh() const { return mesh_; }
    dtNavMeshQuery* Query() const { return query_; }
    const dtQueryFilter* Filter() const { return &filter_; }
    const NavBuildSettings& Settings() const { return settings_; }
    int PolyCount() const { return polyCount_; }

    // The nearest polygon to `p` inside the box of half extents `ext`; 0 when none.
    dtPolyRef Nearest(Vector3 p, Vector3 ext, Vector3* onMesh) const;

    bool Sample(Vector3 point, float maxDistance, NavMeshHit& hit) const;
    bool Path(Vector3 from, Vector3 to, NavPath& path) const;

    static constexpr int kMaxPathPolys = 256;

private:
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    dtQueryFilter filter_;
    NavBuildSettings settings_;
    int polyCount_ = 0;
};

// Conversions between engine vectors and Detour's float triples.
inline Vector3 FromDt(const float* p) { return {p[0], p[1], p[2]}; }

#pragma once
// A baked Detour navigation mesh with its query object. Internal to the nav
// module: this header brings in Detour and must not reach game code.
#include <cstddef>
#include <cstdint>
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
    // Bake() then Load().
    bool Build(const std::vector<Vector3>& vertices, const std::vector<int>& indices, const NavBuildSettings& s,
               std::string& error);

    // The same checks and bake as Build, leaving the packed Detour tile in
    // `blob` (what a cache file stores) instead of loading it.
    static bool Bake(const std::vector<Vector3>& vertices, const std::vector<int>& indices,
                     const NavBuildSettings& s, std::vector<unsigned char>& blob, std::string& error);
    // Takes a packed tile (copied; the caller keeps `blob`) as this object's
    // mesh. False with `error` set, and the previous mesh kept, when the data
    // is of another format, shorter than its header says, or Detour refuses it.
    bool Load(const unsigned char* blob, size_t size, const NavBuildSettings& s, std::string& error);

    // A hash of everything a bake depends on: the world triangles, the area
    // each triangle gets, the voxel and agent settings, the Detour format.
    // Equal keys bake equal meshes. False with `error` set for input Build
    // would refuse (empty, out-of-range index, not finite, too large).
    static bool Key(const std::vector<Vector3>& vertices, const std::vector<int>& indices,
                    const NavBuildSettings& s, uint64_t& key, std::string& error);
    // 64-bit FNV-1a of a byte range.
    static uint64_t HashBytes(const void* data, size_t size);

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

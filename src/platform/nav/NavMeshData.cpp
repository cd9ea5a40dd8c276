/*
 * Turns world triangles into a packed Detour tile with Recast, and answers nearest-point and path
 * queries on a loaded tile. Key and Bake both start from Prepare, so they refuse the same input
 * and use the same configuration. Bake leaves its result as bytes; Load checks and copies such
 * bytes, and replaces mesh_ and query_ only once both new objects are ready. Nearest, on which
 * Sample and Path build, finds nothing until a Load has succeeded.
 */
#include "platform/nav/NavMeshData.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {
// Has to be non-zero: the query filter keeps a polygon only when its flags share a bit with the
// include mask (1 & 0xffff is 1), and Recast leaves the flags at zero.
constexpr unsigned short kWalkFlag = 1;

// Frees Recast's intermediate products whichever way the bake ends.
struct BakeScratch {
    rcHeightfield* hf = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    ~BakeScratch() {
        rcFreeHeightField(hf);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};
}  // namespace

NavMeshData::NavMeshData() {
    filter_.setIncludeFlags(0xffff);
    filter_.setExcludeFlags(0);
}

NavMeshData::~NavMeshData() {
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

namespace {
// What a bake starts from: the triangles in Recast's layout, the area of each
// triangle, and the voxel grid configuration. Both the bake and its cache key
// are made from this, so everything that shapes the mesh is in the key.
struct BakeInput {
    rcConfig cfg{};
    std::vector<float> verts;
    std::vector<unsigned char> areas;
    int nverts = 0;
    int ntris = 0;
};

// Expects a fresh `in` and may leave it partly filled on failure. The order matters: the bounds
// need the copied vertices, the grid size needs the bounds.
bool Prepare(const std::vector<Vector3>& vertices, const std::vector<int>& indices, const NavBuildSettings& s,
             BakeInput& in, std::string& error) {
    in.nverts = static_cast<int>(vertices.size());
    // Whole triangles only: 7 indices give 2 triangles, and the last index takes no part in the
    // bake, though the range check below still covers it.
    in.ntris = static_cast<int>(indices.size() / 3);
    if (in.nverts == 0 || in.ntris == 0) {
        error = "no geometry to bake";
        return false;
    }
    for (int i : indices)
        if (i < 0 || i >= in.nverts) {
            error = "a triangle index is out of range";
            return false;
        }
    in.verts.resize(static_cast<size_t>(in.nverts) * 3);
    for (int i = 0; i < in.nverts; ++i) {
        if (!vertices[i].IsFinite()) {
            error = "a vertex is not finite";
            return false;
        }
        in.verts[i * 3 + 0] = vertices[i].x;
        in.verts[i * 3 + 1] = vertices[i].y;
        in.verts[i * 3 + 2] = vertices[i].z;
    }

    rcConfig& cfg = in.cfg;
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentSlope;
    // World sizes become whole voxels, rounded to the cautious side. With cell size and height
    // 0.2, a height of 1.7 gives 8.5 and so 9, a climb of 0.5 gives 2.5 and so 2, a radius of 0.5
    // gives 2.5 and so 3. Clearance stays at 3 or more, the least Recast takes.
    cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / cfg.ch)));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Region sizes are cell counts: isolated regions under 64 cells are dropped, those under 400
    // are merged into a neighbour where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(in.verts.data(), in.nverts, cfg.bmin, cfg.bmax);
    // Room above the highest floor for the agent's clearance test.
    cfg.bmax[1] += s.agentHeight;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Multiplied as 64-bit because the product can overflow an int. 4000 x 4000 cells, or 800 x
    // 800 units at 0.2, is exactly the limit and passes.
    if (static_cast<long long>(cfg.width) * cfg.height > 16'000'000LL) {
        error = "the level is too large for the cell size (" + std::to_string(cfg.width) + " x " +
                std::to_string(cfg.height) + " cells); raise cellSize";
        return false;
    }
    rcContext ctx(false);
    // Recast only raises the area of triangles flat enough to walk on, so the rest must already be
    // 0. Winding counts too: a floor facing down stays 0.
    in.areas.assign(in.ntris, 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, in.verts.data(), in.nverts, indices.data(), in.ntris,
                            in.areas.data());
    return true;
}

// FNV-1a over raw bytes: plenty to tell one level from another, and the cache
// file keeps its own checksum against damage.
struct Hasher {
    uint64_t h = 14695981039346656037ull;
    void Bytes(const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
};
}  // namespace

uint64_t NavMeshData::HashBytes(const void* data, size_t size) {
    Hasher h;
    h.Bytes(data, size);
    return h.h;
}

bool NavMeshData::Key(const std::vector<Vector3>& vertices, const std::vector<int>& indices,
                      const NavBuildSettings& s, uint64_t& key, std::string& error) {
    BakeInput in;
    if (!Prepare(vertices, indices, s, in, error)) return false;
    Hasher h;
    // A newer Detour lays its tiles out differently: its version is part of the key.
    h.Value(static_cast<int>(DT_NAVMESH_VERSION));
    const rcConfig& c = in.cfg;
    // The agent sizes go in as given as well as in voxels, since the tile stores them unrounded:
    // climbs of 0.5 and 0.55 both make 2 voxels at 0.2, yet give different tiles. Reordering these
    // values changes every key.
    for (float f : {c.cs, c.ch, c.walkableSlopeAngle, c.maxSimplificationError, c.detailSampleDist,
                    c.detailSampleMaxError, s.agentHeight, s.agentRadius, s.agentClimb})
        h.Value(f);
    for (int i : {c.walkableHeight, c.walkableClimb, c.walkableRadius, c.maxEdgeLen, c.minRegionArea,
                  c.mergeRegionArea, c.maxVertsPerPoly, in.nverts, in.ntris})
        h.Value(i);
    h.Bytes(in.verts.data(), in.verts.size() * sizeof(float));
    h.Bytes(indices.data(), static_cast<size_t>(in.ntris) * 3 * sizeof(int));
    h.Bytes(in.areas.data(), in.areas.size());
    key = h.h;
    return true;
}

// Each stage feeds the next: height field, compact field, regions, contours, polygons, height
// detail, Detour tile. `blob` is cleared first and filled only at the end, so it is empty after a
// failure.
bool NavMeshData::Bake(const std::vector<Vector3>& vertices, const std::vector<int>& indices,
                       const NavBuildSettings& s, std::vector<unsigned char>& blob, std::string& error) {
    blob.clear();
    BakeInput in;
    if (!Prepare(vertices, indices, s, in, error)) return false;
    rcConfig& cfg = in.cfg;
    rcContext ctx(false);
    BakeScratch b;
    b.hf = rcAllocHeightfield();
    if (!b.hf || !rcCreateHeightfield(&ctx, *b.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        error = "out of memory for the height field";
        return false;
    }
    if (!rcRasterizeTriangles(&ctx, in.verts.data(), in.nverts, indices.data(), in.areas.data(), in.ntris, *b.hf,
                              cfg.walkableClimb)) {
        error = "rasterising the triangles failed";
        return false;
    }
    // Low obstacles come first, because that filter marks spans walkable again and would undo what
    // the ledge filter removes.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *b.hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *b.hf);

    b.chf = rcAllocCompactHeightfield();
    if (!b.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.hf, *b.chf)) {
        error = "building the compact height field failed";
        return false;
    }
    // Erosion pulls the walkable area in by the agent's radius, so a path can be followed by the
    // agent's centre. It must precede the distance field, from which the regions are grown.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *b.chf) || !rcBuildDistanceField(&ctx, *b.chf) ||
        !rcBuildRegions(&ctx, *b.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "building the walkable regions failed";
        return false;
    }
    b.cset = rcAllocContourSet();
    if (!b.cset || !rcBuildContours(&ctx, *b.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *b.cset)) {
        error = "tracing the region outlines failed";
        return false;
    }
    b.pmesh = rcAllocPolyMesh();
    if (!b.pmesh || !rcBuildPolyMesh(&ctx, *b.cset, cfg.maxVertsPerPoly, *b.pmesh)) {
        error = "building the polygons failed (too many vertices? raise cellSize)";
        return false;
    }
    b.dmesh = rcAllocPolyMeshDetail();
    if (!b.dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *b.pmesh, *b.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *b.dmesh)) {
        error = "building the height detail failed";
        return false;
    }
    if (b.pmesh->npolys == 0) {
        error = "nothing walkable in the geometry";
        return false;
    }
    for (int i = 0; i < b.pmesh->npolys; ++i) b.pmesh->flags[i] = kWalkFlag;

    dtNavMeshCreateParams p{};
    p.verts = b.pmesh->verts;
    p.vertCount = b.pmesh->nverts;
    p.polys = b.pmesh->polys;
    p.polyAreas = b.pmesh->areas;
    p.polyFlags = b.pmesh->flags;
    p.polyCount = b.pmesh->npolys;
    p.nvp = b.pmesh->nvp;
    p.detailMeshes = b.dmesh->meshes;
    p.detailVerts = b.dmesh->verts;
    p.detailVertsCount = b.dmesh->nverts;
    p.detailTris = b.dmesh->tris;
    p.detailTriCount = b.dmesh->ntris;
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentClimb;
    rcVcopy(p.bmin, b.pmesh->bmin);
    rcVcopy(p.bmax, b.pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) {
        error = "packing the navigation mesh failed";
        return false;
    }
    // Detour's buffer is copied out and must go back through dtFree, its own allocator.
    blob.assign(data, data + size);
    dtFree(data);
    return true;
}

// Everything new is built in locals, so each failure path frees its own and leaves the current
// mesh in use. After a success, pointers obtained earlier from Mesh() or Query() dangle.
bool NavMeshData::Load(const unsigned char* blob, size_t size, const NavBuildSettings& s, std::string& error) {
    if (!blob || size < sizeof(dtMeshHeader) || size > static_cast<size_t>(std::numeric_limits<int>::max())) {
        error = "the mesh data is shorter than a tile header, or too large";
        return false;
    }
    // Detour lays the tile's arrays out behind the header without checking
    // them against the size it is given: check here, so a bad blob is refused
    // instead of read past its end.
    dtMeshHeader h;
    std::memcpy(&h, blob, sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) {
        error = "the mesh data is of another format";
        return false;
    }
    // Each array is padded to four bytes; a negative count marks the blob bad.
    auto part = [](long long count, size_t elem) {
        // Adding 3 and clearing the low two bits rounds up to a multiple of four: 3 elements of 10
        // bytes are 30, then 33, then 32.
        return count < 0 ? -1LL : (count * static_cast<long long>(elem) + 3) & ~3LL;
    };
    long long parts[] = {part(1, sizeof(dtMeshHeader)),
                         part(h.vertCount, sizeof(float) * 3),
                         part(h.polyCount, sizeof(dtPoly)),
                         part(h.maxLinkCount, sizeof(dtLink)),
                         part(h.detailMeshCount, sizeof(dtPolyDetail)),
                         part(h.detailVertCount, sizeof(float) * 3),
                         part(h.detailTriCount, 4),
                         part(h.bvNodeCount, sizeof(dtBVNode)),
                         part(h.offMeshConCount, sizeof(dtOffMeshConnection))};
    long long need = 0;
    // One bad part keeps the total at -1; plain adding would let later parts hide it, as -1 + 20
    // is 19.
    for (long long n : parts) need = (n < 0 || need < 0) ? -1 : need + n;
    if (need < 0 || need > static_cast<long long>(size) || h.polyCount <= 0) {
        error = "the mesh data does not hold what its header lists";
        return false;
    }
    // Detour keeps the tile in place and frees it with the mesh.
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(size), DT_ALLOC_PERM));
    if (!data) {
        error = "out of memory for the navigation mesh";
        return false;
    }
    std::memcpy(data, blob, size);
    dtNavMesh* mesh = dtAllocNavMesh();
    // DT_TILE_FREE_DATA hands the buffer to the mesh when init succeeds, so from then on
    // dtFreeNavMesh releases it too.
    if (!mesh || dtStatusFailed(mesh->init(data, static_cast<int>(size), DT_TILE_FREE_DATA))) {
        // A failed init leaves the data with us.
        dtFree(data);
        dtFreeNavMesh(mesh);
        error = "loading the navigation mesh failed";
        return false;
    }
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    // 4096 is the size of the search's node pool; a path search that uses it up returns the best
    // path found so far.
    if (!query || dtStatusFailed(query->init(mesh, 4096))) {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        error = "creating the mesh query failed";
        return false;
    }
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
    mesh_ = mesh;
    query_ = query;
    settings_ = s;
    // A solo mesh keeps its single tile at index 0. The cast selects the const getTile, the
    // overload Detour makes public.
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh_)->getTile(0);
    polyCount_ = tile && tile->header ? tile->header->polyCount : 0;
    return true;
}

bool NavMeshData::Build(const std::vector<Vector3>& vertices, const std::vector<int>& indices,
                        const NavBuildSettings& s, std::string& error) {
    std::vector<unsigned char> blob;
    return Bake(vertices, indices, s, blob, error) && Load(blob.data(), blob.size(), s, error);
}

dtPolyRef NavMeshData::Nearest(Vector3 p, Vector3 ext, Vector3* onMesh) const {
    if (!query_ || !p.IsFinite()) return 0;
    float c[3] = {p.x, p.y, p.z};
    float e[3] = {ext.x, ext.y, ext.z};
    float nearest[3];
    dtPolyRef ref = 0;
    // Detour reports success with a zero reference when the box holds no polygon, hence both
    // tests. `onMesh` is untouched on failure.
    if (dtStatusFailed(query_->findNearestPoly(c, e, &filter_, &ref, nearest)) || !ref) return 0;
    if (onMesh) *onMesh = FromDt(nearest);
    return ref;
}

bool NavMeshData::Sample(Vector3 point, float maxDistance, NavMeshHit& hit) const {
    hit = NavMeshHit{};
    // Negative and NaN ranges become 0, and positive infinity becomes 1e6, so the box handed to
    // Detour is finite.
    if (!(maxDistance >= 0.0f) || !std::isfinite(maxDistance)) maxDistance = maxDistance > 0 ? 1e6f : 0.0f;
    Vector3 onMesh;
    // Detour searches a box; the nearest point inside it may still lie in
    // the box's corners, beyond the sphere of the requested range.
    float r = std::max(maxDistance, 1e-3f);
    if (!Nearest(point, {r, r, r}, &onMesh)) return false;
    float d = Vector3::Distance(point, onMesh);
    if (d > maxDistance) return false;
    hit.position = onMesh;
    hit.distance = d;
    hit.hit = true;
    return true;
}

// Finds a corridor of polygons, then pulls it tight into corners. `path` is cleared up front and
// so is empty after a failure; a partial path still returns true, and only the status tells it
// from a complete one.
bool NavMeshData::Path(Vector3 from, Vector3 to, NavPath& path) const {
    path.Clear();
    // Half extents: each end may lie up to 2 units off the mesh sideways and 4 above or below it.
    const Vector3 ext{2, 4, 2};
    Vector3 a, b;
    dtPolyRef startRef = Nearest(from, ext, &a);
    dtPolyRef endRef = Nearest(to, ext, &b);
    if (!startRef || !endRef) return false;
    dtPolyRef polys[kMaxPathPolys];
    int n = 0;
    float sa[3] = {a.x, a.y, a.z}, sb[3] = {b.x, b.y, b.z};
    dtStatus st = query_->findPath(startRef, endRef, sa, sb, &filter_, polys, &n, kMaxPathPolys);
    if (dtStatusFailed(st) || n == 0) return false;
    // Also partial when the corridor is cut at kMaxPathPolys, because its last polygon is then not
    // the goal's.
    bool partial = polys[n - 1] != endRef || dtStatusDetail(st, DT_PARTIAL_RESULT);
    float end[3] = {sb[0], sb[1], sb[2]};
    if (polys[n - 1] != endRef) query_->closestPointOnPoly(polys[n - 1], sb, end, nullptr);
    float straight[kMaxPathPolys * 3];
    int ns = 0;
    if (dtStatusFailed(query_->findStraightPath(sa, end, polys, n, straight, nullptr, nullptr, &ns, kMaxPathPolys)) ||
        ns == 0)
        return false;
    for (int i = 0; i < ns; ++i) path.corners.push_back(FromDt(&straight[i * 3]));
    path.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    return true;
}

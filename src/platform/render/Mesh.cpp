/*
 * Passes GPU names to the installed release function, and gives Mesh its bounds, copy and move. A
 * mesh hands back its names in its destructor; assignment transfers geometry only and leaves the
 * names on both sides alone.
 */
#include "Mesh.h"

#include "GpuRelease.h"

namespace {
GpuRelease::Fn g_release = nullptr;
}

void GpuRelease::Install(Fn fn) { g_release = fn; }
void GpuRelease::Release(int kind, uint32_t a, uint32_t b, uint32_t c) {
    if (g_release && (a || b || c)) g_release(kind, a, b, c);
}

Mesh::~Mesh() { GpuRelease::Release(GpuRelease::MeshBuffers, gpuVao, gpuVbo, gpuIbo); }

void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        bounds = Bounds();
        return;
    }
    // Starts from a real point, since starting from zero would stretch the box to the origin.
    Vector3 mn = positions[0], mx = positions[0];
    for (const Vector3& p : positions) {
        mn = Vector3::Min(mn, p);
        mx = Vector3::Max(mx, p);
    }
    bounds = Bounds::FromMinMax(mn, mx);
}

Mesh& Mesh::operator=(const Mesh& o) {
    if (this == &o) return *this;
    positions = o.positions;
    normals = o.normals;
    uvs = o.uvs;
    indices = o.indices;
    bounds = o.bounds;
    // Raises its own count instead of taking o's, which could equal the version already uploaded
    // and hide the new geometry.
    ++version_;
    return *this;
}

Mesh& Mesh::operator=(Mesh&& o) noexcept {
    if (this == &o) return *this;
    positions = std::move(o.positions);
    normals = std::move(o.normals);
    uvs = std::move(o.uvs);
    indices = std::move(o.indices);
    bounds = o.bounds;
    ++version_;
    return *this;
}

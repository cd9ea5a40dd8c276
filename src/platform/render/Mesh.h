#pragma once
// A triangle mesh kept on the CPU side: positions, normals, texture
// coordinates and indices (three per triangle), with its local bounds.
// Meshes are assets ("builtin/mesh/box") or owned by whoever built them. The
// renderer uploads a mesh when first drawn and again after MarkChanged().
#include <cstdint>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Asset.h"

class Mesh : public Asset {
public:
    Mesh() = default;
    // Copies carry the geometry, never the GPU names of the original.
    Mesh(const Mesh& o) { *this = o; }
    Mesh(Mesh&& o) noexcept { *this = std::move(o); }
    Mesh& operator=(const Mesh& o);
    Mesh& operator=(Mesh&& o) noexcept;
    ~Mesh() override;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;  // one per position (may be empty: drawn unlit-looking)
    std::vector<Vector2> uvs;      // one per position (may be empty)
    std::vector<uint32_t> indices;

    // Local-space box around every position; kept by RecalculateBounds().
    Bounds bounds;
    void RecalculateBounds();
    int TriangleCount() const { return static_cast<int>(indices.size() / 3); }
    // Call after editing the arrays so the renderer uploads them again.
    void MarkChanged() { ++version_; }
    uint64_t Version() const { return version_; }

    // Renderer-owned GPU names (0: not uploaded).
    uint32_t gpuVao = 0, gpuVbo = 0, gpuIbo = 0;
    uint64_t gpuVersion = 0;

private:
    uint64_t version_ = 1;
};

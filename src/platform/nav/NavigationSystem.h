#pragma once
// The navigation module: owns the baked navigation mesh of the active scene
// and moves every NavAgent along it once per frame, in the animation phase
// (before the animation module, so root motion set by animation this frame
// moves the agent next frame).
//
//   engine.AddModule(std::make_unique<NavigationSystem>());
//
// What is baked (Bake(), and automatically when a scene has loaded):
//   - every static collider: enabled, on an active object, not a trigger,
//     with no physics body on it or above it;
//   - every MeshRenderer on an object that carries a NavSurface marker (and,
//     unless the marker says otherwise, on its descendants);
// in both cases only on layers of the scene's navigation.walkableLayers.
// The agent size and voxel size come from the scene settings "navigation"
// block (see NavBuildSettings). The mesh is one solo tile; a 100 x 100 level
// bakes in a fraction of a second at the default 0.2 cell size.
//
// With a cache folder set, a bake first looks for a mesh made from the same
// geometry and settings (see NavMeshCache), and keeps what it bakes there:
// later starts of an unchanged level skip the bake. Without one (the default,
// and what tests get unless they choose a folder) nothing is written.
//
// Error tier: content. A scene with nothing walkable logs a warning and has
// no mesh; agents then stay where they are and queries report no hit. A bad
// cache file or an unwritable cache folder logs a warning; the bake goes on.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/nav/NavBuildSettings.h"
#include "platform/scene/EngineModule.h"

class NavMeshData;

class NavigationSystem final : public EngineModule {
public:
    NavigationSystem();
    ~NavigationSystem() override;

    const char* ModuleName() const override { return "navigation"; }
    void Animate(float dt) override;
    void SceneLoaded(Scene& scene) override;
    void SceneUnloading(Scene& scene) override;

    // The module of the running engine, or null.
    static NavigationSystem* Current();

    // Bakes the active scene's static geometry. False (and no mesh) when
    // nothing walkable was found; the reason is logged.
    bool Bake();
    // Bakes the given world triangles (three indices each, wound so that the
    // cross product of (b - a) and (c - a) points up for a floor). `label`
    // names the mesh in the cache folder and in log lines.
    bool BakeFromTriangles(const std::vector<Vector3>& vertices, const std::vector<int>& indices,
                           const NavBuildSettings& settings = {}, const std::string& label = "triangles");
    // Drops the mesh.
    void Clear();

    bool HasMesh() const { return mesh_ != nullptr; }

    // Where baked meshes are kept between runs; empty keeps none. A module
    // starts with the process-wide default, which the application sets from
    // its data folder before the engine is built (ResetProcessState() empties it).
    void SetCacheFolder(std::filesystem::path folder) { cacheFolder_ = std::move(folder); }
    const std::filesystem::path& CacheFolder() const { return cacheFolder_; }
    static void SetDefaultCacheFolder(std::filesystem::path folder);
    static const std::filesystem::path& DefaultCacheFolder();

    // Where the current mesh came from.
    enum class MeshSource { None, Baked, Cache };
    MeshSource LastMeshSource() const { return source_; }
    // Changes every time a new mesh replaces the old one (agents re-place themselves).
    int MeshVersion() const { return version_; }
    NavMeshData* Data() const { return mesh_.get(); }
    // Collects what Bake() would bake, for inspection and tests.
    static void CollectSceneGeometry(const NavBuildSettings& s, std::vector<Vector3>& vertices,
                                     std::vector<int>& indices);

private:
    // The cache lookup, the bake and the cache write shared by both bakes.
    // False with `error` set when nothing could be made.
    bool Make(const std::string& label, const std::vector<Vector3>& vertices, const std::vector<int>& indices,
              const NavBuildSettings& settings, std::string& error);

    std::unique_ptr<NavMeshData> mesh_;
    int version_ = 0;
    std::filesystem::path cacheFolder_;
    MeshSource source_ = MeshSource::None;
};

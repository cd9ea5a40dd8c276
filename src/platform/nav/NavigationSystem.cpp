/*
 * Collects the active scene's static colliders and marked meshes as triangles, gets a navigation
 * mesh for them from the disk cache or a fresh bake, and steers the agents each frame. Bake and
 * BakeFromTriangles share Make, which changes mesh_, source_ and version_ only once a mesh has
 * loaded. Loading a scene bakes and unloading one clears. Animate works out all separation pushes
 * from one set of positions before it updates the first agent.
 */
#include "platform/nav/NavigationSystem.h"

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMeshCache.h"
#include "platform/nav/NavMeshData.h"
#include "platform/nav/NavSurface.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/ProcessState.h"

namespace {
// The static's initialiser registers the reset hook once, on first use. The reset empties the
// folder in place, so references handed out stay valid.
std::filesystem::path& DefaultFolder() {
    static std::filesystem::path folder;
    static const bool reset = ProcessState::AddReset("nav.cacheFolder", [] { DefaultFolder().clear(); });
    (void)reset;
    return folder;
}
}  // namespace

// Takes a copy: changing the default later leaves a module that already exists alone.
NavigationSystem::NavigationSystem() : cacheFolder_(DefaultFolder()) {}
void NavigationSystem::SetDefaultCacheFolder(std::filesystem::path folder) { DefaultFolder() = std::move(folder); }
const std::filesystem::path& NavigationSystem::DefaultCacheFolder() { return DefaultFolder(); }
// Defined here because unique_ptr needs NavMeshData complete, and the header only declares it.
NavigationSystem::~NavigationSystem() = default;

NavigationSystem* NavigationSystem::Current() {
    Engine* e = Engine::TryGet();
    return e ? e->Module<NavigationSystem>() : nullptr;
}

void NavigationSystem::SceneLoaded(Scene&) { Bake(); }
void NavigationSystem::SceneUnloading(Scene&) { Clear(); }

void NavigationSystem::Clear() {
    // Dropping a mesh counts as a change, clearing when there is none does not: from version 3,
    // two calls give 4 and 4.
    if (mesh_) ++version_;
    mesh_.reset();
    source_ = MeshSource::None;
}

namespace {
void AppendMesh(const Mesh& mesh, const Matrix4x4& world, std::vector<Vector3>& vertices, std::vector<int>& indices) {
    // Indices are relative to their own mesh: with 4 vertices already collected, index 2 becomes
    // 6.
    int base = static_cast<int>(vertices.size());
    for (const Vector3& p : mesh.positions) vertices.push_back(world.MultiplyPoint3x4(p));
    for (uint32_t i : mesh.indices) indices.push_back(base + static_cast<int>(i));
}
}  // namespace

// Appends to both arrays without clearing them. The order of the components sets the order of the
// triangles, and with it the cache key.
void NavigationSystem::CollectSceneGeometry(const NavBuildSettings& s, std::vector<Vector3>& vertices,
                                            std::vector<int>& indices) {
    Engine& engine = Engine::Get();
    for (Component* c : engine.Components()) {
        if (!c || !c->IsActiveAndEnabled()) continue;
        if (!s.walkableLayers.Contains(c->Owner().Layer())) continue;
        if (auto* col = dynamic_cast<Collider*>(c)) {
            if (col->IsTrigger() || col->AttachedBody()) continue;
            col->AppendWorldTriangles(vertices, indices);
        } else if (auto* surface = dynamic_cast<NavSurface*>(c)) {
            auto add = [&](MeshRenderer* r) {
                if (!r || !r->IsActiveAndEnabled() || !r->mesh) return;
                // Tested again since a descendant can be on another layer than the marker.
                if (!s.walkableLayers.Contains(r->Owner().Layer())) return;
                AppendMesh(*r->mesh, r->GetTransform().LocalToWorld(), vertices, indices);
            };
            if (surface->includeChildren) {
                for (MeshRenderer* r : surface->GetComponentsInChildren<MeshRenderer>()) add(r);
            } else {
                add(surface->GetComponent<MeshRenderer>());
            }
        }
    }
}

bool NavigationSystem::Make(const std::string& label, const std::vector<Vector3>& vertices,
                            const std::vector<int>& indices, const NavBuildSettings& settings, std::string& error) {
    auto data = std::make_unique<NavMeshData>();
    MeshSource source = MeshSource::Baked;
    NavMeshCache cache(cacheFolder_);
    uint64_t key = 0;
    // When Key refuses the input, Bake below runs the same checks and reports the error.
    bool keyed = !cacheFolder_.empty() && NavMeshData::Key(vertices, indices, settings, key, error);
    std::vector<unsigned char> blob;
    if (keyed && cache.Read(label, key, blob)) {
        // Kept apart from `error`, as a bad cache file only leads to a fresh bake.
        std::string why;
        if (data->Load(blob.data(), blob.size(), settings, why)) {
            source = MeshSource::Cache;
        } else {
            Log::Warning("navigation: ignoring the mesh cache file " + cache.FileFor(label, key).string() + ": " +
                         why + "; the mesh is baked anew and the file replaced");
        }
    }
    if (source != MeshSource::Cache) {
        if (!NavMeshData::Bake(vertices, indices, settings, blob, error) ||
            !data->Load(blob.data(), blob.size(), settings, error))
            return false;
        // Written only after Detour accepted the tile; a failed write does not matter to the mesh
        // already loaded.
        if (keyed) cache.Write(label, key, blob);
    }
    // No member was changed before this point, so a failure leaves the old mesh to the caller;
    // both callers clear it.
    mesh_ = std::move(data);
    source_ = source;
    ++version_;
    return true;
}

bool NavigationSystem::Bake() {
    Engine* engine = Engine::TryGet();
    if (!engine) return false;
    Scene& scene = engine->ActiveScene();
    const nlohmann::json& settings = scene.Settings();
    NavBuildSettings s;
    if (settings.is_object() && settings.contains("navigation")) s = NavBuildSettings::FromJson(settings["navigation"]);
    std::vector<Vector3> vertices;
    std::vector<int> indices;
    CollectSceneGeometry(s, vertices, indices);
    if (indices.empty()) {
        Clear();
        // An empty scene (a menu) simply has no navigation.
        return false;
    }
    std::string error;
    if (!Make(scene.Name(), vertices, indices, s, error)) {
        Log::Warning("navigation: scene " + scene.Name() + ": " + error + "; agents will stay put");
        Clear();
        return false;
    }
    Log::Info("navigation: scene " + scene.Name() + ": " + std::to_string(mesh_->PolyCount()) + " polygons from " +
              std::to_string(indices.size() / 3) + " triangles" +
              (source_ == MeshSource::Cache ? " (kept from an earlier bake)" : ""));
    return true;
}

bool NavigationSystem::BakeFromTriangles(const std::vector<Vector3>& vertices, const std::vector<int>& indices,
                                         const NavBuildSettings& settings, const std::string& label) {
    std::string error;
    // Unlike in Bake, empty input is not quiet here: Make refuses it and a warning is logged.
    if (!Make(label, vertices, indices, settings, error)) {
        Log::Warning("navigation: " + label + ": " + error);
        Clear();
        return false;
    }
    return true;
}

namespace {
// Two agents walking into each other each step to their own right, so they
// pass instead of pushing head to head.
Vector3 Sidestep(const NavAgent& a, Vector3 towardsOther, float strength) {
    Vector3 fwd = a.DesiredVelocity();
    fwd.y = 0;
    fwd = fwd.Normalized();
    if (fwd == Vector3{} || Vector3::Dot(fwd, towardsOther) <= 0.0f) return {};
    // Facing (0, 0, 1) steps along (1, 0, 0) and facing the other way along (-1, 0, 0), so the two
    // part to opposite sides.
    return Vector3{fwd.z, 0, -fwd.x} * (strength * a.speed * 1.2f);
}
}  // namespace

void NavigationSystem::Animate(float dt) {
    // A copy: an agent's update may not add or remove agents, but a hook
    // reached from it could in principle, and the registry reorders on removal.
    std::vector<NavAgent*> agents;
    for (NavAgent* a : NavAgent::All())
        if (a->IsActiveAndEnabled()) agents.push_back(a);
    if (agents.empty()) return;
    // Light separation: agents closer than their radii push apart, gently, so
    // crowds thin out without anyone leaving the path.
    std::vector<Vector3> push(agents.size());
    std::vector<Vector3> pos(agents.size());
    for (size_t i = 0; i < agents.size(); ++i) pos[i] = agents[i]->NextPosition();
    for (size_t i = 0; i < agents.size(); ++i) {
        for (size_t j = i + 1; j < agents.size(); ++j) {
            Vector3 d = pos[i] - pos[j];
            d.y = 0;
            float reach = agents[i]->radius + agents[j]->radius + 1.0f;
            float sq = d.SqrMagnitude();
            if (sq >= reach * reach || std::fabs(pos[i].y - pos[j].y) > 1.0f) continue;
            float dist = std::sqrt(sq);
            // Agents on the same spot have no direction between them, so x is used: they part
            // along it and nothing is divided by zero.
            Vector3 n = dist > 1e-4f ? d / dist : Vector3{1, 0, 0};
            // With radii of 0.5 each the reach is 2, so agents 1 apart get strength 0.5; at speed
            // 4 the push is 0.5 * 4 * 0.5 = 1.
            float strength = (reach - dist) / reach;
            push[i] += n * (strength * agents[i]->speed * 0.5f) + Sidestep(*agents[i], -n, strength);
            // The two minus signs cancel, so j's sidestep is added just as i's is, while the push
            // itself goes the opposite way.
            push[j] -= n * (strength * agents[j]->speed * 0.5f) - Sidestep(*agents[j], n, strength);
        }
    }
    for (size_t i = 0; i < agents.size(); ++i) agents[i]->UpdateAgent(dt, push[i]);
}

/*
 * Stops and restarts the moving parts of an object and swaps its materials for iced copies.
 * Initialize caches the component references and takes a snapshot of the current materials;
 * freezing and thawing work from those caches, so it has to run before them. Each cached reference
 * is checked before use, so a part the object lacks or has since lost is skipped. isFreeze is the
 * state the toggle and UpdateVisual decide on, and the static registry is what lets UnfreezeAll
 * reach the instances.
 */
#include "Freeze.h"
#include "ToolHistory.h"

#include <algorithm>

#include "ObjectTool.h"
#include "ai/StateController.h"
#include "ai/optimizer/BotOptimizer.h"
#include "platform/anim/AnimationController.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/ProcessState.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "platform/scene/Types.h"

std::vector<Ref<Freeze>> Freeze::Freezes;

namespace {
// The component that re-rolls a copy's colours; it comes with the syringes.
// Found by its registered name, so a freeze works the same with or without it.
constexpr const char* kMaterialRandomizer = "MaterialRandomizer";

// A copy of the freeze material that shows `texture`; plain lit white when
// the level has no freeze tool.
std::unique_ptr<Material> FrozenCopy(Texture* texture) {
    const Material* ice = ObjectTool::GetFreezeMaterial();
    // A new copy for each call, so setting the texture below leaves the shared freeze material as
    // it was.
    auto copy = ice ? std::make_unique<Material>(*ice) : std::make_unique<Material>("freeze");
    copy->SetTexture("_MainTexture", texture);
    return copy;
}

// The pointers are borrowed: `list` keeps ownership and must outlive their use.
std::vector<const Material*> View(const std::vector<std::unique_ptr<Material>>& list) {
    std::vector<const Material*> out;
    for (auto& m : list) out.push_back(m.get());
    return out;
}

// A null `m` still yields a default material, so the remembered lists hold no null and can be
// dereferenced when the look is restored.
std::unique_ptr<Material> CopyOf(const Material* m) {
    return m ? std::make_unique<Material>(*m) : std::make_unique<Material>();
}

// Slot 0 of `r` replaced by `first`, the other slots kept.
void SetFirstSlot(Renderer& r, const Material& first) {
    std::vector<const Material*> list;
    for (int i = 0; i < r.MaterialCount(); ++i) list.push_back(i == 0 ? &first : r.DrawnMaterial(i));
    // A renderer without slots gets one, holding `first`.
    if (list.empty()) list.push_back(&first);
    r.SetMaterials(list);
}
}  // namespace

void Freeze::OnEnable() {
    // The static initialiser runs on the first enable only, so the reset that empties the registry
    // is added once, not once per object.
    static const bool reset = ProcessState::AddReset("spawner.freezes", [] { Freezes.clear(); });
    (void)reset;
    Freezes.emplace_back(this);
}

void Freeze::OnDestroy() {
    auto it = std::find_if(Freezes.begin(), Freezes.end(), [this](const Ref<Freeze>& f) { return f == this; });
    if (it != Freezes.end()) Freezes.erase(it);
}

void Freeze::Initialize() {
    SceneObject& o = Owner();
    for (int i = 0; i < o.ComponentCount(); ++i)
        if (Component* c = o.ComponentAt(i); c && Types::NameOf(*c) == kMaterialRandomizer) {
            DestroyNow(c);
            // Leaves the loop right after the removal, since the component list being walked has
            // just changed.
            break;
        }
    rgb = GetComponent<PhysicsBody>();
    col = GetComponent<Collider>();
    stateController = GetComponent<EnemyAI::StateController>();
    agent = GetComponent<NavAgent>();
    animator = GetComponent<AnimationController>();
    optimizer = GetComponent<BotOptimizer>();
    mesh.clear();
    for (MeshRenderer* r : GetComponentsInChildren<MeshRenderer>()) mesh.emplace_back(r);
    skinnedMesh = GetComponentInChildren<SkinnedMeshRenderer>();
    // Has to follow the gathering of mesh and skinnedMesh, as it walks both.
    RememberMaterials();
}

void Freeze::RememberMaterials() {
    meshMaterials.clear();
    // Adds an entry even for a renderer that is gone, so meshMaterials[i] stays paired with
    // mesh[i].
    for (auto& r : mesh) meshMaterials.push_back(CopyOf(r ? r->DrawnMaterial(0) : nullptr));
    skinnedMeshMaterial.clear();
    if (SkinnedMeshRenderer* s = skinnedMesh.Get())
        for (int i = 0; i < s->MaterialCount(); ++i) skinnedMeshMaterial.push_back(CopyOf(s->DrawnMaterial(i)));
}

void Freeze::FreezeOrUnfreeze(bool updateVisual) {
    if (isFreeze) UnfreezeObject(updateVisual);
    else FreezeObject(updateVisual);
}

// With updateVisual false the parts stop but the look stays. ObjectSpawner freezes a new copy this
// way, so the ice does not replace the dissolve materials midway; the end of the dissolve then
// calls UpdateVisual.
void Freeze::FreezeObject(bool updateVisual) {
    isFreeze = true;
    if (PhysicsBody* b = rgb.Get()) b->SetKinematic(true);
    if (auto* s = stateController.Get()) s->SetEnabled(false);
    if (AnimationController* a = animator.Get()) a->SetEnabled(false);
    if (NavAgent* a = agent.Get()) a->SetEnabled(false);
    if (BotOptimizer* o = optimizer.Get()) o->SetEnabled(false);
    if (updateVisual) ApplyFrozenLook();
}

void Freeze::UnfreezeObject(bool updateVisual) {
    if (PhysicsBody* b = rgb.Get()) b->SetKinematic(false);
    if (auto* s = stateController.Get()) s->SetEnabled(true);
    if (AnimationController* a = animator.Get()) a->SetEnabled(true);
    if (NavAgent* a = agent.Get()) {
        // Only an agent still switched on (one never frozen) takes the
        // request: it stops where it stands. A thawed one starts afresh.
        a->SetDestination(GetTransform().Position());
        a->SetEnabled(true);
    }
    if (BotOptimizer* o = optimizer.Get()) o->SetEnabled(true);
    // Mesh renderers get their remembered first slot back whatever updateVisual says; the flag
    // governs the skinned mesh and the burst.
    RestoreMeshMaterials();
    if (updateVisual) {
        RestoreSkinnedMaterials();
        // isFreeze still holds the old state here, so an object that was not frozen gives no burst
        // when UnfreezeAll passes over it. This is why the flag is cleared last.
        if (isFreeze)
            if (Template* burst = ObjectTool::GetUnfreezeParticle())
                Instantiate(burst, GetTransform().Position(), Quaternion::identity());
    }
    isFreeze = false;
}

void Freeze::UpdateVisual() {
    if (isFreeze) {
        ApplyFrozenLook();
    } else {
        RestoreMeshMaterials();
        RestoreSkinnedMaterials();
    }
}

void Freeze::ApplyFrozenLook() {
    for (auto& ref : mesh)
        if (MeshRenderer* r = ref.Get()) {
            const Material* first = r->DrawnMaterial(0);
            auto ice = FrozenCopy(first ? first->MainTexture() : nullptr);
            SetFirstSlot(*r, *ice);
        }
    if (SkinnedMeshRenderer* s = skinnedMesh.Get()) {
        // Owns the iced copies while SetMaterials reads them through View. A mesh with three slots
        // gets three copies, each with its own slot's texture.
        std::vector<std::unique_ptr<Material>> looks;
        for (int i = 0; i < s->MaterialCount(); ++i) {
            const Material* m = s->DrawnMaterial(i);
            looks.push_back(FrozenCopy(m ? m->MainTexture() : nullptr));
        }
        s->SetMaterials(View(looks));
    }
}

void Freeze::RestoreMeshMaterials() {
    for (size_t i = 0; i < mesh.size() && i < meshMaterials.size(); ++i)
        if (MeshRenderer* r = mesh[i].Get()) SetFirstSlot(*r, *meshMaterials[i]);
}

void Freeze::RestoreSkinnedMaterials() {
    if (SkinnedMeshRenderer* s = skinnedMesh.Get()) s->SetMaterials(View(skinnedMeshMaterial));
}

void Freeze::UnfreezeAll() {
    ToolHistory::UnfreezingAll();
    Freezes.erase(std::remove_if(Freezes.begin(), Freezes.end(), [](const Ref<Freeze>& f) { return !f; }),
                  Freezes.end());
    // Walks a copy of the registry, because a Freeze enabled or destroyed during a thaw would
    // change Freezes under the loop. The check on each entry covers one that goes meanwhile.
    for (Ref<Freeze>& f : std::vector<Ref<Freeze>>(Freezes))
        if (Freeze* live = f.Get()) live->UnfreezeObject(true);
}

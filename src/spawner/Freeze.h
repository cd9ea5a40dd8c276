#pragma once
// Holds an object still: no physics, no brain, no path following, no
// animation (an NPC keeps the pose it had), and, with the look, icy. Added at
// run time to the root of a spawned copy (the object carrying its
// ObjectForSpawn) the first time it is frozen, and kept there; each use of
// the freeze tool toggles it.
//
// The body, collider, brain, agent and animation controller are those of
// the root itself; the renderers are the root's and its descendants'. An
// NPC's optimizer is switched off with them, so a frozen NPC far from the
// player is neither slid towards its old destination nor woken when the
// player comes back. The
// frozen look gives every mesh renderer's first slot, and every slot of the
// first skinned mesh renderer, the renderer's own copy of the tools' freeze
// material (ObjectTool::GetFreezeMaterial) showing the slot's own texture
// under "_MainTexture". Thawing with the look bursts the tools' unfreeze
// effect at the object.
//
// Every enabled Freeze is in the registry Freezes (once per enable), which
// drops it when it is destroyed.
#include <memory>
#include <vector>

#include "platform/render/Material.h"
#include "platform/scene/Component.h"

class Collider;
class MeshRenderer;
class NavAgent;
class PhysicsBody;
class SkinnedMeshRenderer;
class AnimationController;
class BotOptimizer;
namespace EnemyAI {
class StateController;
}

class Freeze : public Component {
public:
    static std::vector<Ref<Freeze>> Freezes;

    Ref<Collider> col;  // cached for completeness; nothing uses it
    Ref<PhysicsBody> rgb;
    std::vector<Ref<MeshRenderer>> mesh;
    Ref<SkinnedMeshRenderer> skinnedMesh;
    // Copies of what each renderer of `mesh` drew in its first slot, and of
    // every slot of `skinnedMesh`, when they were remembered.
    std::vector<std::unique_ptr<Material>> meshMaterials;
    std::vector<std::unique_ptr<Material>> skinnedMeshMaterial;
    Ref<EnemyAI::StateController> stateController;
    Ref<NavAgent> agent;
    Ref<AnimationController> animator;
    Ref<BotOptimizer> optimizer;  // or none
    bool isFreeze = false;

    // Gathers the references and remembers the materials; call once, right
    // after adding the component. Takes a MaterialRandomizer off the object,
    // so its colours no longer change.
    void Initialize();
    // Remembers what the renderers draw now as their own look (Initialize's
    // last step). The spawn dissolve calls it when it puts an object's own
    // materials back, so a copy frozen as it appeared thaws to its real look.
    void RememberMaterials();
    void FreezeOrUnfreeze(bool updateVisual);
    void FreezeObject(bool updateVisual);
    void UnfreezeObject(bool updateVisual);
    // Makes the look match isFreeze.
    void UpdateVisual();
    // Thaws every registered object (frozen or not, with the look), in
    // registry order, after dropping entries whose object is gone.
    static void UnfreezeAll();

    void OnEnable() override;
    void OnDestroy() override;

private:
    void ApplyFrozenLook();
    void RestoreMeshMaterials();
    void RestoreSkinnedMaterials();
};

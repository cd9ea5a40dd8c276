#pragma once
// The scene-wide index of cover spots. Built once, by the first NPC of a
// scene: every active object on the cover layers gets up to twelve standing
// spots around each of its colliders, snapped onto the navigation mesh.
// Each search filters the spots against the asking NPC and its target and
// answers the nearest acceptable one. Covers made later are never indexed;
// covers deactivated later are skipped.
#include <map>
#include <utility>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class Collider;

namespace EnemyAI {

class StateController;

class CoverLookup : public Component {
public:
    // Builds the index now, or, when the level's navigation mesh does not
    // exist yet (an NPC made while the level is still loading, such as the
    // copy that renders its menu icon), as soon as it does.
    void Setup(LayerMask coverMask);
    // Every loaded object, active in the hierarchy, whose layer is in the mask.
    static std::vector<SceneObject*> GetObjectsInLayerMask(int layerMask);
    // The spots of one cover object, over all its colliders, in their order.
    static std::vector<Vector3> GetSpots(SceneObject& go, LayerMask obstacleMask);
    // Appends the nearest navigation-mesh point within `range` of
    // `naivePoint`, if there is one. `baseHeight` plays no part.
    static void ProcessPoint(std::vector<Vector3>& ls, Vector3 naivePoint, float baseHeight, float range);
    // (cover identity, spot), or (-1, the infinite vector) when none is acceptable.
    std::pair<int, Vector3> GetBestCoverSpot(StateController& controller);
    // Answers (cover identity, key) of the best acceptable spot, and keeps it
    // in the scratch map (the nearer spots it passed over were refused).
    std::pair<int, float> FilterSpots(StateController& controller);
    // Whether the spot lies beyond the target, within `angle` degrees of the
    // line from `origin` to the target.
    static bool TargetInPath(Vector3 origin, Vector3 spot, Vector3 target, float angle);

    const std::vector<std::vector<Vector3>>& AllCoverSpots() { return Built().allCoverSpots; }
    const std::vector<Ref<SceneObject>>& Covers() { return Built().covers; }
    const std::vector<int>& CoverHashCodes() { return Built().coverHashCodes; }

private:
    CoverLookup& Built();
    void Build(LayerMask coverMask);

    bool pending = false;
    LayerMask pendingMask;
    std::vector<std::vector<Vector3>> allCoverSpots;
    std::vector<Ref<SceneObject>> covers;
    std::vector<int> coverHashCodes;
    // Valid only until the next search; shared by every NPC.
    std::map<float, Vector3> filteredSpots;
    struct Candidate {
        float key;
        int order;
        Vector3 spot;
        Collider* own;
        int hash;
        float exit;
    };
    std::vector<Candidate> candidates;
};

}  // namespace EnemyAI

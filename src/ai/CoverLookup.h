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

namespace EnemyAI {

class StateController;

class CoverLookup : public Component {
public:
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
    // Fills the scratch map of acceptable spots; answers (cover identity, key) of the best.
    std::pair<int, float> FilterSpots(StateController& controller);
    // Whether the spot lies beyond the target, within `angle` degrees of the
    // line from `origin` to the target.
    static bool TargetInPath(Vector3 origin, Vector3 spot, Vector3 target, float angle);

    const std::vector<std::vector<Vector3>>& AllCoverSpots() const { return allCoverSpots; }
    const std::vector<Ref<SceneObject>>& Covers() const { return covers; }
    const std::vector<int>& CoverHashCodes() const { return coverHashCodes; }

private:
    std::vector<std::vector<Vector3>> allCoverSpots;
    std::vector<Ref<SceneObject>> covers;
    std::vector<int> coverHashCodes;
    // Valid only until the next search; shared by every NPC.
    std::map<float, Vector3> filteredSpots;
};

}  // namespace EnemyAI

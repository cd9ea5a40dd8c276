#pragma once
// Movement, sensing masks and animation tuning shared by a kind of NPC.
#include "platform/math/LayerMask.h"
#include "platform/scene/Asset.h"
#include "platform/scene/Fields.h"

namespace EnemyAI {

class GeneralStats : public Asset {
public:
    float patrolSpeed = 2;
    float chaseSpeed = 5;
    float evadeSpeed = 15;
    float patrolWaitTime = 2;
    // What blocks sight besides cover.
    LayerMask obstacleMask;
    float angleDeadzone = 5;
    float speedDampTime = 0.4f;
    float angularSpeedDampTime = 0.2f;
    float angleResponseTime = 0.2f;
    // Height above the feet from which sight is tested.
    float aboveCoverHeight = 1.5f;
    // Objects that are cover; they also block sight.
    LayerMask coverMask;
    // What NPC bullets can hit.
    LayerMask shotMask;
    // What the senses count as a possible target.
    LayerMask targetMask;

    void VisitFields(FieldVisitor& v) override {
        v("patrolSpeed", patrolSpeed, AtLeast(0));
        v("chaseSpeed", chaseSpeed, AtLeast(0));
        v("evadeSpeed", evadeSpeed, AtLeast(0));
        v("patrolWaitTime", patrolWaitTime, AtLeast(0));
        v("obstacleMask", obstacleMask);
        v("angleDeadzone", angleDeadzone);
        v("speedDampTime", speedDampTime, AtLeast(0));
        v("angularSpeedDampTime", angularSpeedDampTime, AtLeast(0));
        v("angleResponseTime", angleResponseTime, AtLeast(0));
        v("aboveCoverHeight", aboveCoverHeight);
        v("coverMask", coverMask);
        v("shotMask", shotMask);
        v("targetMask", targetMask);
    }
};

}  // namespace EnemyAI

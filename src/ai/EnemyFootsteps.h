#pragma once
// Step sounds of a walking NPC: each foot sounds once each time it comes
// down under the body's weight, the feet in turn, never the same clip twice
// in a row. A standing or slowly turning NPC makes no sound.
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class AnimationController;
class AudioClip;

namespace EnemyAI {

class EnemyFootsteps : public Component {
public:
    std::vector<AssetRef<AudioClip>> stepClips;
    int index = 0;
    bool isLeftFootAhead = false;
    bool playedLeftFoot = false;
    bool playedRightFoot = false;
    Vector3 leftFootIKPos;
    Vector3 rightFootIKPos;

    void PlayFootStep();

    void OnCreate() override;
    void Tick() override;
    void OnPosePass(int layer) override;
    void VisitFields(FieldVisitor& v) override;

private:
    Ref<AnimationController> anim;
};

}  // namespace EnemyAI

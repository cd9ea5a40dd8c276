#pragma once
// The player's step sounds, timed by the feet: while grounded and moving
// faster than 1.6 m/s, the foot expected next is followed; when it comes
// down to the threshold height above the player's origin (0.15, or 0.11
// while aiming) and has stopped rising, a step plays and the other foot is
// followed. Landing from the air plays a step too. A step never repeats the
// clip played just before it (with at least two clips).
#include <vector>

#include "platform/scene/Asset.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

class AnimationController;
class AudioClip;

class Footsteps : public Component {
public:
    enum class Foot { LEFT = 0, RIGHT = 1 };

    std::vector<AssetRef<AudioClip>> stepClips;
    Ref<AnimationController> anim;
    int index = 0;
    Ref<SceneObject> lFoot, rFoot;  // the LeftFoot and RightFoot bones
    float dist = 0;
    int groundedBool = 0, aimBool = 0;
    bool grounded = true;
    Foot step = Foot::LEFT;
    float oldDist = 0, maxDist = 0;

    static constexpr float kStepVolume = 0.2f;
    static constexpr float kMinRootSpeed = 1.6f;

    // Plays a step unless the tracked foot still rose this frame.
    void PlayFootStep();

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnStart() override;
    void Tick() override;
};

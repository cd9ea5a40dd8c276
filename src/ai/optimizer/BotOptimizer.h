#pragma once
// Switches a distant NPC's animation controller and navigation agent off (and
// back on) for the optimizer hub. Its brain keeps running while it is off,
// its senses asking the physics world only every few frames (the brain's
// `optimized` flag, see ai/decisions/SenseQuery.h); the hub slides it
// towards the destination its agent had when it went off.
// An NPC's death destroys this component, which takes it off the hub.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class AnimationController;
class NavAgent;

class BotOptimizer : public Component {
public:
    // The agent's destination when the NPC was switched off; the infinite
    // vector when it had none (the hub then leaves the NPC where it is).
    Vector3 BotDestionation() const { return botDestionation; }
    bool isOptimized() const { return optimized_; }

    // Off: remember the agent's destination, stop animating and path
    // following. On: animate and follow paths again (the brain's actions give
    // the agent new destinations; the stored one is not handed back).
    // Setting the current value again does nothing.
    void SetOptimizedView(bool optimized);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Ref<AnimationController> animator;
    Ref<NavAgent> agent;
    Vector3 botDestionation = Vector3::positiveInfinity();
    bool optimized_ = false;
};

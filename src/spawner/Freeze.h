#pragma once
// Holds an object still: no physics, no AI, no animation. Added to the root
// of a spawned copy the first time it is frozen; every live Freeze is in the
// registry Freezes. The icy look comes with the freeze tool.
#include <vector>

#include "platform/scene/Component.h"

class PhysicsBody;

class Freeze : public Component {
public:
    static std::vector<Freeze*> Freezes;

    Ref<PhysicsBody> rgb;
    bool isFreeze = false;

    void Initialize();
    void FreezeOrUnfreeze(bool updateVisual);
    void FreezeObject(bool updateVisual);
    void UnfreezeObject(bool updateVisual);
    void UpdateVisual() {}
    static void UnfreezeAll();

    void OnCreate() override;
    void OnDestroy() override;

private:
    bool wasKinematic_ = false;
};

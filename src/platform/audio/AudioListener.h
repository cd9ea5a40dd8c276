#pragma once
// The ears of the scene: its object's position and rotation are where 3D
// sounds are heard from (+x is the right ear). The first enabled listener,
// in the order they were enabled, is the one used.
#include "platform/scene/Component.h"

class AudioListener : public Component {
public:
    // The listener in use, or null.
    static AudioListener* Current();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

#pragma once
// Sets the app's target frame rate to 60 frames per second when it starts.
#include "platform/app/App.h"
#include "platform/scene/Component.h"

class FPSunlock : public Component {
public:
    static constexpr int kTargetFrameRate = 60;

protected:
    void OnStart() override { App::SetTargetFrameRate(kTargetFrameRate); }
};

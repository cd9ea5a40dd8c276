#pragma once
// Advances the ad service in real time and draws the ad panel while an ad is
// showing: a dark full-screen cover, a countdown bar and a close button.
#include "platform/math/Math.h"
#include "platform/scene/EngineModule.h"

class AdsModule final : public EngineModule {
public:
    AdsModule();
    ~AdsModule() override;
    const char* ModuleName() const override { return "ads"; }
    // The close button, in screen pixels.
    static Rect CloseButton();
    void PollInput() override;
    void Render() override;

private:
    int subscription_ = 0;
};

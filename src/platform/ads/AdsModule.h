#pragma once
// Advances the ad service in real time and draws the ad panel while an ad is
// showing: a dark full-screen cover, a countdown bar and a close button.
// A press (mouse or finger) that begins while an ad shows is the ad's: a
// press on the close button closes it, and the pointer stays marked as
// captured (Input::IsPointerCapturedByUi) until it is released, so neither
// the widgets beneath nor the world take it. Add it after the input module
// and before the UI module.
#include <vector>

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
    std::vector<int> held_;  // pointers whose press began on the ad
};

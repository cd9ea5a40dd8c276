#pragma once
// Every adDelay seconds of game time, when an interstitial may be shown,
// freezes the world for a three-second countdown and then shows it.
#include "platform/scene/Component.h"

class Label;

class CoffeBreakAd : public Component {
public:
    Ref<SceneObject> pauseUI;
    Ref<SceneObject> countdownTextObject;  // the object of the countdown label
    float adDelay = 90;
    // Last text written to the countdown ("Coffee break in 3"), also without a label.
    std::string countdownText;

    void VisitFields(FieldVisitor& v) override {
        v("pauseUI", pauseUI);
        v("countdownText", countdownTextObject);
        v("adDelay", adDelay, AtLeast(0));
    }
    void OnStart() override;

private:
    Routine Breaks();
    void ShowText(const std::string& text);
};

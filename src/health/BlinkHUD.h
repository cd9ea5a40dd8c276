#pragma once
// The blood frame of critical health: an image over the whole screen that
// pulses in and out (one fade takes blinkFadeStep seconds) while the picture
// darkens and loses colour over the first blinkFadeStep and stays so. The
// grading and the glow are the level's screen effects: the PostEffects on the
// object tagged "GameController", else on the main camera.
//
// The frame hides itself at start. StartBlink shows it and starts the
// pulse; StopBlinking hides it and leaves the grading as it is.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class Image;
class PostEffects;

class BlinkHUD : public Component {
public:
    float blinkFadeStep = 1;       // seconds of one fade
    Ref<Image> hud;
    Color originalColor;
    Color noAlphaColor;
    float fadeTimer = 0;
    float colorGradeTimer = 0;
    int fadeFactor = 1;
    int colorGradeFactor = 1;
    bool blink = false;
    bool lastTime = false;
    Ref<PostEffects> screenEffects;
    float dyingSaturation = -30;   // grading units (-100 grey .. 100)
    float dyingBrightness = -10;
    // Glow strength the pulse reaches. The bloom pass adds the blurred
    // highlights straight onto the picture, so the level authors a gentler
    // value than this default.
    float dyingBloom = 7;

    void StartBlink();
    void StopBlinking();

    void VisitFields(FieldVisitor& v) override;

protected:
    void OnStart() override;
    void Tick() override;
};

/*
 * Runs two timers while blink is set. The fade timer swings between 0 and blinkFadeStep and drives
 * the image's alpha; the grading timer only climbs, so the screen effects ramp once and hold.
 * OnStart gathers the image, its colours and the effects that Tick then writes to, and the start
 * and stop calls switch the pulse and the owner object together.
 */
#include "BlinkHUD.h"

#include <algorithm>

#include "platform/render/Camera.h"
#include "platform/render/PostEffects.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Time.h"
#include "platform/ui/Image.h"

void BlinkHUD::VisitFields(FieldVisitor& v) {
    v("blinkFadeStep", blinkFadeStep);
    v("dyingSaturation", dyingSaturation);
    v("dyingBrightness", dyingBrightness);
    v("dyingBloom", dyingBloom);
}

void BlinkHUD::OnStart() {
    hud = GetComponent<Image>();
    if (Image* image = hud.Get()) {
        image->SetEnabled(true);
        originalColor = image->color;
    }
    // Same colour with zero alpha, so blending between the two changes only the opacity.
    noAlphaColor = originalColor;
    noAlphaColor.a = 0;
    // Effects that are already assigned win over both lookups.
    if (!screenEffects) {
        if (SceneObject* gc = Engine::Get().FindWithTag("GameController")) screenEffects = gc->GetComponent<PostEffects>();
        if (!screenEffects)
            if (Camera* cam = Camera::Main()) screenEffects = cam->GetComponent<PostEffects>();
    }
    // A hit in the very first frames may have started the pulse before this
    // hook ran; hiding the frame then would lose it.
    if (!blink) Owner().SetActive(false);
}

// Neither timer is reset, so a second start resumes the pulse where it stopped, with the grading
// already reached.
void BlinkHUD::StartBlink() {
    Owner().SetActive(true);
    blink = true;
    lastTime = false;
    colorGradeFactor = 1;
}

void BlinkHUD::StopBlinking() {
    Owner().SetActive(false);
    blink = false;
    lastTime = false;
}

void BlinkHUD::Tick() {
    if (!blink) return;
    const float dt = Time::DeltaTime();
    const float step = blinkFadeStep;
    // A step of 0 or less jumps straight to the end of each fade.
    auto share = [step](float t) { return step > 0 ? std::clamp(t / step, 0.0f, 1.0f) : 1.0f; };

    const float g = share(colorGradeTimer);
    if (PostEffects* fx = screenEffects.Get()) {
        fx->saturation = g * dyingSaturation;
        fx->brightness = g * dyingBrightness;
        fx->bloomIntensity = g * dyingBloom;
    }
    // Keeps growing past the step; share clamps it to 1, which is what holds the grading at its
    // full values.
    colorGradeTimer += dt * static_cast<float>(colorGradeFactor);

    // With an original alpha of 0.8 and the timer at half the step, the alpha is 0.4.
    if (Image* image = hud.Get()) image->color = noAlphaColor + (originalColor - noAlphaColor) * share(fadeTimer);
    fadeTimer += dt * static_cast<float>(fadeFactor);

    // The direction turns at both ends. With a step of 1 and frames of 0.25 s the timer goes 0.25,
    // 0.5, 0.75, 1, then back down to 0.
    if (fadeTimer >= step || fadeTimer <= 0) {
        fadeFactor = -fadeFactor;
        if (fadeTimer < 0) fadeTimer = 0;
        if (fadeTimer >= step && lastTime) {
            blink = false;
            lastTime = false;
            Owner().SetActive(false);
        }
    }
}

/*
 * Links a slider to the orbit camera's aiming speed. OnStart copies the camera's speed into the
 * slider and only then adds the listener; from then on each change runs ValueChangeCheck, which
 * updates camera, preference and label together.
 */
#include "SliderHandler.h"

#include <cstdio>

#include "platform/scene/Engine.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "player/camera/ThirdPersonOrbitCam.h"

ThirdPersonOrbitCam* SliderHandler::FindCamera() {
    if (SceneObject* main = Engine::Get().FindWithTag("MainCamera"))
        if (auto* c = main->GetComponent<ThirdPersonOrbitCam>()) return c;
    return ThirdPersonOrbitCam::instance;
}

std::string SliderHandler::FormatValue(float v) {
    char buf[32];
    // Seven significant digits hide float noise: 12.5 shows as "12.5" and 6.0 as "6".
    std::snprintf(buf, sizeof buf, "%.7g", static_cast<double>(v));
    return buf;
}

void SliderHandler::ShowValue(float v) {
    if (SceneObject* value = Owner().FindChild("value"))
        if (auto* label = value->GetComponent<Label>()) label->SetText(FormatValue(v));
}

void SliderHandler::OnStart() {
    cam.Reset(FindCamera());
    slider.Reset(GetComponent<Slider>());
    Slider* s = slider.Get();
    if (!s) return;
    if (ThirdPersonOrbitCam* c = cam.Get()) {
        const float v = c->horizontalAimingSpeed * 10.0f;
        ShowValue(v);
        // Set without notifying, so that showing the current speed does not store it as a
        // preference.
        s->SetValueWithoutNotify(v);
    } else {
        ShowValue(s->Value());
    }
    // The listener holds a Ref instead of a bare this and tests it at each call, because the
    // slider may keep the listener longer than this component exists.
    Ref<SliderHandler> self(this);
    s->AddListener([self](float) {
        if (SliderHandler* h = self.Get()) h->ValueChangeCheck();
    });
}

void SliderHandler::ValueChangeCheck() {
    Slider* s = slider.Get();
    if (!s) return;
    const float v = s->Value();
    // Both axes get the same speed: a slider value of 6 sets each to 0.6.
    if (ThirdPersonOrbitCam* c = cam.Get()) {
        c->horizontalAimingSpeed = v / 10.0f;
        c->verticalAimingSpeed = v / 10.0f;
    }
    Prefs::SetFloat(kPrefKey, v);
    ShowValue(v);
}

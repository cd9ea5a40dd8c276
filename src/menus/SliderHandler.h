#pragma once
// The aiming-sensitivity slider. Its scale is ten times the orbit camera's
// aiming speed: at start it shows the camera's current horizontal speed x 10
// (not the stored value: the level restores that into the camera first);
// moving it sets both aiming speeds to value / 10, stores the value as a
// float under "aimingSpeed" and shows it in the child "value" label.
//
// The camera is the orbit camera on the object tagged "MainCamera", else the
// running one (ThirdPersonOrbitCam::instance). Without a camera the slider
// still stores its value.
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

class Slider;
class ThirdPersonOrbitCam;

class SliderHandler : public Component {
public:
    static constexpr const char* kPrefKey = "aimingSpeed";

    Ref<Slider> slider;
    Ref<ThirdPersonOrbitCam> cam;

    void ValueChangeCheck();
    // A value as the label shows it: up to 7 significant digits, no trailing zeros.
    static std::string FormatValue(float v);
    // The orbit camera of the main camera, or the running one; null when none.
    static ThirdPersonOrbitCam* FindCamera();

protected:
    void OnStart() override;

private:
    void ShowValue(float v);
};

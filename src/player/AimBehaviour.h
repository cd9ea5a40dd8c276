#pragma once
// Aim mode: the camera moves over the shoulder, the player turns with the
// camera's yaw instead of the movement direction, sprinting is forbidden and
// a crosshair is drawn in the middle of the screen. Aiming is an override in
// the behaviour manager; this behaviour is never subscribed as a current one.
//
// SetAiming(true) starts the aim-on routine: after 0.05 s, unless another
// behaviour holds the temporary lock (a jump in the air) or aiming already
// overrides, aim mode is on ("Aim" true, over the right shoulder); 0.1 s
// later "Speed" is set to 0 and the override starts. SetAiming with aim mode
// on (true or false) starts the aim-off routine: aim mode off at once, the
// camera's offsets and pitch limit back after 0.3 s, the override revoked
// 0.05 s after that. A press shorter than 0.05 s therefore finds aim mode
// still off on release and leaves it on until the next SetAiming call.
#include <string>

#include "GenericBehaviour.h"
#include "platform/math/Math.h"
#include "platform/scene/Asset.h"

class Texture;

class AimBehaviour : public GenericBehaviour {
public:
    std::string shoulderButton = "Aim Shoulder";
    AssetRef<Texture> crosshair;
    float aimTurnSmoothing = 0.15f;
    Vector3 aimPivotOffset{0.5f, 1.2f, 0.0f};
    Vector3 aimCamOffset{0.0f, 0.4f, -0.7f};

    int aimBool = 0;
    bool aim = false;

    // The waits of the two routines, seconds.
    static constexpr float kAimOnDelay = 0.05f;
    static constexpr float kOverrideDelay = 0.1f;
    static constexpr float kCameraResetDelay = 0.3f;
    static constexpr float kRevokeDelay = 0.05f;
    // The crosshair shows once the eased pivot is this close to the aim pivot.
    static constexpr float kCrosshairPivotDistance = 0.05f;
    // The crosshair's picture is drawn at its own size on a screen of the
    // HUD's reference resolution and scales with the screen as the HUD's
    // canvases do (halfway between matching the width and the height), so a
    // phone's wide, dense screen shows it as large beside the HUD as a
    // desktop window does.
    static constexpr float kHudReferenceWidth = 1280, kHudReferenceHeight = 720, kHudMatch = 0.5f;
    static float HudScale(float screenWidth, float screenHeight);

    void SetAiming(bool st);
    void LocalFixedUpdate() override;
    void LocalLateUpdate() override;
    // Where the crosshair is drawn this frame; false when it is not.
    bool CrosshairRect(float screenWidth, float screenHeight, Rect& out) const;

    void VisitFields(FieldVisitor& v) override;
    void OnGui(Gui& gui) override;

protected:
    void OnStart() override;
    void Tick() override;

private:
    Routine ToggleAimOn();
    Routine ToggleAimOff();
};

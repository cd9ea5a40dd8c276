/*
 * Runs aim mode as two timed routines that share the aim flag, plus per-tick hooks that read it.
 * SetAiming starts a routine; the routine flips aim and, after a wait, adds or revokes this
 * behaviour as an override in the manager. While the override stands, the manager calls
 * LocalFixedUpdate to push the aim offsets to the camera and LocalLateUpdate to turn the player
 * with it. Tick mirrors aim into the animation, and OnGui draws the crosshair once the camera has
 * arrived.
 */
#include "AimBehaviour.h"

#include <cmath>

#include "BasicBehaviour.h"
#include "player/camera/ThirdPersonOrbitCam.h"
#include "platform/anim/AnimationController.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Texture.h"
#include "platform/scene/Time.h"
#include "platform/ui/Gui.h"

void AimBehaviour::VisitFields(FieldVisitor& v) {
    v("shoulderButton", shoulderButton);
    v("crosshair", crosshair);
    v("aimTurnSmoothing", aimTurnSmoothing, AtLeast(0));
    v("aimPivotOffset", aimPivotOffset);
    v("aimCamOffset", aimCamOffset);
}

void AimBehaviour::OnStart() { aimBool = AnimationController::ParameterId("Aim"); }

void AimBehaviour::SetAiming(bool st) {
    if (st && !aim) StartRoutine(ToggleAimOn());
    else if (aim) StartRoutine(ToggleAimOff());
}

Routine AimBehaviour::ToggleAimOn() {
    co_await Seconds(kAimOnDelay);
    BasicBehaviour* manager = behaviourManager.Get();
    // Checked after the wait, so a lock taken during the delay still refuses the aim. A lock held
    // under this behaviour's own code does not count.
    if (!manager || manager->GetTempLockStatus(behaviourCode) || manager->IsOverriding(this)) {
        co_await NextFrame();
        co_return;
    }
    aim = true;
    // Every aim starts over the right shoulder.
    aimCamOffset.x = std::fabs(aimCamOffset.x);
    aimPivotOffset.x = std::fabs(aimPivotOffset.x);
    co_await Seconds(kOverrideDelay);
    // Fetched again because the manager may have gone during the wait.
    if ((manager = behaviourManager.Get())) {
        if (AnimationController* a = manager->GetAnim()) a->SetFloat(speedFloat, 0);
        manager->OverrideWithBehaviour(this);
    }
}

Routine AimBehaviour::ToggleAimOff() {
    aim = false;
    co_await Seconds(kCameraResetDelay);
    BasicBehaviour* manager = behaviourManager.Get();
    if (ThirdPersonOrbitCam* cam = manager ? manager->GetCamScript() : nullptr) {
        cam->ResetTargetOffsets();
        cam->ResetMaxVerticalAngle();
    }
    // Both waits add up to 0.35 s, longer than kOverrideDelay, so an override that a recent aim-on
    // still had pending is in the list by the time it is revoked.
    co_await Seconds(kRevokeDelay);
    if ((manager = behaviourManager.Get())) manager->RevokeOverridingBehaviour(this);
}

void AimBehaviour::Tick() {
    canSprint = !aim;
    if (aim && Input::GetButtonDown(shoulderButton)) {
        // Both x offsets change sign together, keeping the camera and its pivot on the same side.
        aimCamOffset.x = -aimCamOffset.x;
        aimPivotOffset.x = -aimPivotOffset.x;
    }
    BasicBehaviour* manager = behaviourManager.Get();
    if (AnimationController* a = manager ? manager->GetAnim() : nullptr) a->SetBool(aimBool, aim);
}

void AimBehaviour::LocalFixedUpdate() {
    BasicBehaviour* manager = behaviourManager.Get();
    ThirdPersonOrbitCam* cam = manager ? manager->GetCamScript() : nullptr;
    // The override outlives aim by 0.35 s. Without the aim test these writes would undo the camera
    // reset in the last 0.05 s.
    if (!aim || !cam) return;
    cam->targetPivotOffset = aimPivotOffset * cam->targetOffsetMultiplier;
    cam->targetCamOffset = aimCamOffset * cam->targetOffsetMultiplier;
    cam->isCustomOffset = true;
}

// There is no aim test here, so the player keeps turning with the camera until the override is
// revoked.
void AimBehaviour::LocalLateUpdate() {
    BasicBehaviour* manager = behaviourManager.Get();
    ThirdPersonOrbitCam* cam = manager ? manager->GetCamScript() : nullptr;
    if (!cam) return;
    Vector3 forward = cam->GetTransform().Forward();
    forward.y = 0;
    // A camera looking straight up or down leaves no flat heading; the zero vector then makes the
    // manager's Repositioning do nothing.
    forward = forward.Magnitude() > 1e-5f ? forward.Normalized() : Vector3::zero();
    Quaternion target = Quaternion::Euler(0, cam->GetH(), 0);
    Transform& t = GetTransform();
    float dot = std::fmin(std::fabs(Quaternion::Dot(t.Rotation(), target)), 1.0f);
    float angle = dot > 0.999999f ? 0.0f : Quaternion::Angle(t.Rotation(), target);
    // The turn speeds up with the angle left: at 90 and a smoothing of 0.15 the rate is 13.5, so a
    // 0.02 s frame covers 0.27 of the turn.
    float rate = angle * aimTurnSmoothing;
    manager->SetLastDirection(forward);
    t.SetRotation(Quaternion::Slerp(t.Rotation(), target, std::fmin(rate * Time::DeltaTime(), 1.0f)));
}

float AimBehaviour::HudScale(float screenWidth, float screenHeight) {
    if (!(screenWidth > 0) || !(screenHeight > 0)) return 1.0f;
    // Averaging logarithms gives the geometric mean of both ratios: 2560 x 720 gives 1 and 0, so 2
    // to the power 0.5, about 1.41.
    const float lw = std::log2(screenWidth / kHudReferenceWidth), lh = std::log2(screenHeight / kHudReferenceHeight);
    return std::exp2(lw + (lh - lw) * kHudMatch);
}

bool AimBehaviour::CrosshairRect(float screenWidth, float screenHeight, Rect& out) const {
    Texture* tex = crosshair.Get();
    BasicBehaviour* manager = behaviourManager.Get();
    ThirdPersonOrbitCam* cam = manager ? manager->GetCamScript() : nullptr;
    if (!tex || !cam || cam->GetCurrentPivotMagnitude(aimPivotOffset) >= kCrosshairPivotDistance) return false;
    const float scale = HudScale(screenWidth, screenHeight);
    const float w = static_cast<float>(tex->Width()) * scale, hgt = static_cast<float>(tex->Height()) * scale;
    // Whole-pixel halves: a width of 1281 centres on 640.
    const int halfW = static_cast<int>(screenWidth) / 2, halfH = static_cast<int>(screenHeight) / 2;
    out = Rect(halfW - w * 0.5f, halfH - hgt * 0.5f, w, hgt);
    return true;
}

void AimBehaviour::OnGui(Gui& gui) {
    Rect r;
    if (CrosshairRect(gui.ScreenWidth(), gui.ScreenHeight(), r)) gui.DrawTexture(r, crosshair.Get());
}

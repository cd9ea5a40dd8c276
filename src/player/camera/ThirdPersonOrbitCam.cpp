#include "ThirdPersonOrbitCam.h"

#include "TouchDeltaInput.h"

ThirdPersonOrbitCam* ThirdPersonOrbitCam::instance = nullptr;

void ThirdPersonOrbitCam::VisitFields(FieldVisitor& v) {
    v("input", input);
    v("player", player);
    v("pivotOffset", pivotOffset);
    v("camOffset", camOffset);
    v("smooth", smooth, AtLeast(0));
    v("horizontalAimingSpeed", horizontalAimingSpeed);
    v("verticalAimingSpeed", verticalAimingSpeed);
    v("maxVerticalAngle", maxVerticalAngle, Between(-90, 90));
    v("minVerticalAngle", minVerticalAngle, Between(-90, 90));
    v("targetOffsetMultiplier", targetOffsetMultiplier);
}

void ThirdPersonOrbitCam::SetTargetOffsets(Vector3 newPivotOffset, Vector3 newCamOffset) {
    targetPivotOffset = newPivotOffset * targetOffsetMultiplier;
    targetCamOffset = newCamOffset * targetOffsetMultiplier;
    isCustomOffset = true;
}

void ThirdPersonOrbitCam::ResetTargetOffsets() {
    targetPivotOffset = pivotOffset;
    targetCamOffset = camOffset;
    isCustomOffset = false;
}

void ThirdPersonOrbitCam::SetFOV(float customFOV) { targetFOV = customFOV; }
void ThirdPersonOrbitCam::ResetFOV() { targetFOV = defaultFOV; }
void ThirdPersonOrbitCam::SetMaxVerticalAngle(float angle) { targetMaxVerticalAngle = angle; }
void ThirdPersonOrbitCam::ResetMaxVerticalAngle() { targetMaxVerticalAngle = maxVerticalAngle; }

float ThirdPersonOrbitCam::GetCurrentPivotMagnitude(Vector3 finalPivotOffset) const {
    return (finalPivotOffset - smoothPivotOffset).Magnitude();
}

void ThirdPersonOrbitCam::OnCreate() {
    instance = this;
    ResetTargetOffsets();
    smoothPivotOffset = pivotOffset;
    smoothCamOffset = camOffset;
    targetMaxVerticalAngle = maxVerticalAngle;
}

void ThirdPersonOrbitCam::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void ThirdPersonOrbitCam::Tick() {}

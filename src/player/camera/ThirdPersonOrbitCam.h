#pragma once
// The player's camera. It orbits a pivot above the player by a yaw
// (`angleH`) and a pitch (`angleV`, positive looks up) that the user turns:
// with the mouse in keyboard-and-mouse mode (latched for good by the first
// W, A, S or D press, as the player's behaviour manager does), otherwise by
// a finger dragged over the look area (`input`, a TouchDeltaInput) or the
// right stick of a gamepad.
//
// Each frame (Tick) the camera sits at
//   player + yaw × smoothPivotOffset + (yaw, pitch) × smoothCamOffset
// where the smooth offsets ease towards the target offsets at `smooth` per
// second. When scenery stands between the pivot and the camera the camera
// offset is shortened in steps of 0.2 units until a sphere of radius 0.2
// passes from the camera to the pivot and back; while a behaviour holds
// custom offsets (aiming over the shoulder) any such block sends the camera
// to the player's head instead (first person). Triggers never block. The
// field of view moves min(frame time, 1) of the way to its target each
// frame, about 63 % a second at 60 frames a second.
//
// Behaviours reach the camera through `instance` (the newest camera wins)
// and steer it with the target offsets, the target field of view and the
// upper pitch limit; each has a Reset that returns to the authored values.
// All angles are degrees, all offsets world units.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

class TouchDeltaInput;
class Camera;

class ThirdPersonOrbitCam : public Component {
public:
    // The one camera, set in the creation hook; cleared when it is destroyed.
    static ThirdPersonOrbitCam* instance;

    // Settings (the scene may change them).
    Ref<TouchDeltaInput> input;   // the touch look area; none reads as no drag
    Ref<SceneObject> player;      // the object followed; none: the object tagged "Player", when there is one
    Vector3 pivotOffset{0.0f, 1.7f, 0.0f};
    Vector3 camOffset{0.4f, 0.0f, -2.0f};
    float smooth = 10;
    float horizontalAimingSpeed = 6;
    float verticalAimingSpeed = 6;
    float maxVerticalAngle = 30;
    float minVerticalAngle = -60;
    float targetOffsetMultiplier = 1;  // the scale syringe multiplies it

    // State. Public so the behaviours can write the target offsets and the
    // custom flag directly, as aiming does each physics tick.
    float angleH = 0;
    float angleV = 0;
    Ref<SceneObject> cam;
    Vector3 smoothPivotOffset;
    Vector3 smoothCamOffset;
    Vector3 targetPivotOffset;
    Vector3 targetCamOffset;
    float defaultFOV = 60;
    float targetFOV = 60;
    float targetMaxVerticalAngle = 30;
    bool isCustomOffset = false;
    bool isPC = false;

    float GetH() const { return angleH; }

    // Target offsets scaled by targetOffsetMultiplier; marks them custom.
    void SetTargetOffsets(Vector3 newPivotOffset, Vector3 newCamOffset);
    // Back to pivotOffset and camOffset (not scaled); clears the custom mark.
    void ResetTargetOffsets();
    // Target field of view in degrees; the camera eases towards it.
    void SetFOV(float customFOV);
    // Back to the field of view the camera had at creation.
    void ResetFOV();
    // Upper pitch limit in degrees; a pitch above it is pulled down next frame.
    void SetMaxVerticalAngle(float angle);
    void ResetMaxVerticalAngle();
    // Distance between finalPivotOffset and the eased pivot offset (the aim
    // crosshair shows once it is below 0.05).
    float GetCurrentPivotMagnitude(Vector3 finalPivotOffset) const;

    void VisitFields(FieldVisitor& v) override;

    // The viewing checks: a sphere of radius 0.2 swept from checkPos to the
    // pivot (player + pivotOffset, unturned), and from the pivot back to
    // checkPos, finds nothing but the player (and, the way back, this
    // camera). Triggers do not count.
    bool DoubleViewingPosCheck(Vector3 checkPos) const;
    // Takes the object tagged "Player" when `player` is unset (looking at
    // most every 30 frames); whether there is a player.
    bool FindPlayer();

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void Tick() override;

private:
    void Turn(float dt);
    Vector3 PlayerPosition() const;
    bool ViewingPosCheck(Vector3 checkPos, Vector3 pivot) const;
    bool ReverseViewingPosCheck(Vector3 checkPos, Vector3 pivot) const;
    // targetCamOffset shortened in 0.2 steps until its end passes the double
    // check from `base`; zero when no step of at least 0.2 passes.
    Vector3 PulledInOffset(Vector3 base, Quaternion aimRotation) const;
    // How far a sphere of the view radius goes from `pivot` along `dir`
    // (unit) before it meets something that blocks the view; infinity when
    // nothing within `length` does.
    float ReverseClearance(Vector3 pivot, Vector3 dir, float length) const;
    int64_t searchedFrame_ = -1;
};

#include "ThirdPersonOrbitCam.h"

#include <algorithm>

#include "TouchDeltaInput.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Time.h"
#include "player/WheelUse.h"

ThirdPersonOrbitCam* ThirdPersonOrbitCam::instance = nullptr;

namespace {
// Radius of the sphere the viewing checks sweep, and the length by which a
// blocked camera offset is shortened per try.
constexpr float kViewRadius = 0.2f;
constexpr float kPullStep = 0.2f;

bool IsUnder(const SceneObject* obj, const SceneObject* root) {
    for (; obj; obj = obj->Parent())
        if (obj == root) return true;
    return false;
}
}  // namespace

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

bool ThirdPersonOrbitCam::FindPlayer() {
    if (player) return true;
    // A level without a player would otherwise walk every object each frame.
    int64_t frame = Time::FrameCount();
    if (searchedFrame_ >= 0 && frame - searchedFrame_ < 30) return false;
    searchedFrame_ = frame;
    if (SceneObject* p = Engine::Get().FindWithTag("Player")) player = p;
    return static_cast<bool>(player);
}

void ThirdPersonOrbitCam::OnCreate() {
    instance = this;
    cam = &Owner();
    FindPlayer();
    Transform& t = GetTransform();
    Vector3 base = player ? player->GetTransform().Position() : t.Position() - pivotOffset - camOffset;
    t.SetPositionAndRotation(base + pivotOffset + camOffset, Quaternion::identity());
    smoothPivotOffset = pivotOffset;
    smoothCamOffset = camOffset;
    if (Camera* c = GetComponent<Camera>()) defaultFOV = c->fieldOfView;
    angleH = player ? player->GetTransform().EulerAngles().y : 0.0f;
    ResetTargetOffsets();
    targetFOV = defaultFOV;
    targetMaxVerticalAngle = maxVerticalAngle;
    if (camOffset.y > 0)
        Log::Warning(
            "Vertical Cam Offset (Y) will be ignored during collisions!\n"
            "It is recommended to set all vertical offset in Pivot Offset.");
}

void ThirdPersonOrbitCam::OnStart() {
    // The player may stand later in the scene than the camera: once every
    // object of the scene exists, look again, so the first frame already
    // follows it rather than waiting for the next periodic search.
    if (player) return;
    searchedFrame_ = -1;
    if (!FindPlayer()) return;
    GetTransform().SetPositionAndRotation(player->GetTransform().Position() + pivotOffset + camOffset,
                                          Quaternion::identity());
    angleH = player->GetTransform().EulerAngles().y;
}

void ThirdPersonOrbitCam::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void ThirdPersonOrbitCam::Turn(float dt) {
    if (Input::GetKeyDown("w") || Input::GetKeyDown("a") || Input::GetKeyDown("s") || Input::GetKeyDown("d"))
        isPC = true;
    float pitchStep;
    if (isPC) {
        // Mouse motion (and the right stick, which feeds the same axes) in
        // degrees per frame.
        angleH += Mathf::Clamp(Input::GetAxis("Mouse X"), -1.0f, 1.0f) * horizontalAimingSpeed;
        pitchStep = Mathf::Clamp(Input::GetAxis("Mouse Y"), -1.0f, 1.0f) * verticalAimingSpeed;
    } else {
        Vector2 d = input ? input->DeltaDirection() : Vector2{};
        angleH += d.x * horizontalAimingSpeed * dt;
        pitchStep = d.y * verticalAimingSpeed * dt;
        // A gamepad's right stick looks in touch mode too, as fast as it
        // does in keyboard mode.
        angleH += Mathf::Clamp(Input::GetAxis("Look X"), -1.0f, 1.0f) * horizontalAimingSpeed;
        pitchStep += Mathf::Clamp(Input::GetAxis("Look Y"), -1.0f, 1.0f) * verticalAimingSpeed;
    }
    angleV = Mathf::Clamp(angleV + pitchStep, minVerticalAngle, targetMaxVerticalAngle);
}

bool ThirdPersonOrbitCam::ViewingPosCheck(Vector3 checkPos, Vector3 pivot) const {
    Vector3 to = pivot - checkPos;
    float dist = to.Magnitude();
    if (dist < 1e-6f) return true;
    const SceneObject* p = player.Get();
    for (const RaycastHit& h : Physics::SphereCastAll(checkPos, kViewRadius, to / dist, dist))
        if (!IsUnder(h.Object(), p)) return false;
    return true;
}

bool ThirdPersonOrbitCam::ReverseViewingPosCheck(Vector3 checkPos, Vector3 pivot) const {
    Vector3 to = checkPos - pivot;
    float dist = to.Magnitude();
    if (dist < 1e-6f) return true;
    const SceneObject* p = player.Get();
    const SceneObject* self = &Owner();
    for (const RaycastHit& h : Physics::SphereCastAll(pivot, kViewRadius, to / dist, dist)) {
        const SceneObject* o = h.Object();
        if (!IsUnder(o, p) && !IsUnder(o, self)) return false;
    }
    return true;
}

bool ThirdPersonOrbitCam::DoubleViewingPosCheck(Vector3 checkPos) const {
    Vector3 pivot = PlayerPosition() + pivotOffset;
    return ViewingPosCheck(checkPos, pivot) && ReverseViewingPosCheck(checkPos, pivot);
}

Vector3 ThirdPersonOrbitCam::PlayerPosition() const {
    return player ? player->GetTransform().Position() : Vector3{};
}

float ThirdPersonOrbitCam::ReverseClearance(Vector3 pivot, Vector3 dir, float length) const {
    const SceneObject* p = player.Get();
    const SceneObject* self = &Owner();
    float nearest = Mathf::Infinity;
    for (const RaycastHit& h : Physics::SphereCastAll(pivot, kViewRadius, dir, length)) {
        const SceneObject* o = h.Object();
        if (!IsUnder(o, p) && !IsUnder(o, self)) nearest = std::min(nearest, h.distance);
    }
    return nearest;
}

Vector3 ThirdPersonOrbitCam::PulledInOffset(Vector3 base, Quaternion aimRotation) const {
    Vector3 offset = targetCamOffset;
    float length = offset.Magnitude();
    Vector3 pivot = PlayerPosition() + pivotOffset;
    float clear = -1;  // how far the way back is known to be clear (-1: not known, infinity: all of it)
    if (length >= kPullStep && (base - pivot).SqrMagnitude() < 1e-10f) {
        // With the pivot as the base every step lies on one ray from the
        // pivot, and the way back fails for each step beyond the first thing
        // that ray's sphere meets: one cast finds it, and only the steps
        // within it (less a millimetre, for the casts' own rounding) are
        // tried. The steps taken are the same as trying each in turn.
        Vector3 dir = aimRotation * offset / length;
        clear = ReverseClearance(pivot, dir, length);
        while (length >= kPullStep && length > clear + 1e-3f) {
            float shorter = length - kPullStep;
            offset = offset * (shorter / length);
            length = shorter;
        }
    }
    while (length >= kPullStep) {
        Vector3 at = base + aimRotation * offset;
        // Short of the first thing the way back meets, the way back is clear.
        bool passes = length < clear - 1e-3f ? ViewingPosCheck(at, pivot) : DoubleViewingPosCheck(at);
        if (passes) break;
        float shorter = length - kPullStep;
        offset = offset * (shorter / length);
        length = shorter;
    }
    if (length < kPullStep) offset = Vector3::zero();
    return offset;
}

void ThirdPersonOrbitCam::Tick() {
    if (!player) {
        // A player that arrives later (spawned, or a level without one at
        // first) is picked up once, facing the way it faces.
        if (!FindPlayer()) return;
        angleH = player->GetTransform().EulerAngles().y;
    }
    float dt = Time::DeltaTime();
    // While game time stands still (the pause menu) the view stays where it
    // is: the mouse and the sticks are the menu's.
    if (!WheelRoute::GameStopped()) Turn(dt);

    Quaternion yawRotation = Quaternion::Euler(0, angleH, 0);
    Quaternion aimRotation = Quaternion::Euler(-angleV, angleH, 0);
    Transform& t = GetTransform();

    if (Camera* c = GetComponent<Camera>())
        c->fieldOfView += (targetFOV - c->fieldOfView) * std::min(dt, 1.0f);

    Vector3 playerPos = PlayerPosition();
    Vector3 offset = PulledInOffset(playerPos + yawRotation * targetPivotOffset, aimRotation);
    // A blocked over-the-shoulder view goes to the player's head (first
    // person) rather than to a point between the shoulder and the wall.
    bool customCollision = isCustomOffset && offset.SqrMagnitude() < targetCamOffset.SqrMagnitude();

    float ease = Mathf::Clamp01(smooth * dt);
    smoothPivotOffset = Vector3::Lerp(smoothPivotOffset, customCollision ? pivotOffset : targetPivotOffset, ease);
    smoothCamOffset = Vector3::Lerp(smoothCamOffset, customCollision ? Vector3::zero() : offset, ease);
    t.SetPositionAndRotation(playerPos + yawRotation * smoothPivotOffset + aimRotation * smoothCamOffset,
                             aimRotation);
}

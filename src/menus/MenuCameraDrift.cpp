/*
 * Advances one angle per frame in LateTick and derives the camera's whole pose from it in Place.
 */
#include "MenuCameraDrift.h"

#include <cmath>

#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"

Vector3 MenuCameraDrift::PositionAt(float degrees) const {
    // Angle 0 gives the offset (0, height, -radius), and 90 gives (radius, height, 0).
    const float a = degrees * 3.14159265f / 180.0f;
    return center + Vector3(std::sin(a) * radius, height, -std::cos(a) * radius);
}

void MenuCameraDrift::Place() {
    // The start angle is taken on the first placement only; later calls keep the angle LateTick
    // has advanced.
    if (!placed_) angle_ = startAngle;
    placed_ = true;
    GetTransform().SetPosition(PositionAt(angle_));
    GetTransform().LookAt(center + Vector3(0, lookHeight, 0));
    // LookAt sets the rotation afresh each time, so the yaw has to be added again after it.
    if (viewYawOffset != 0)
        GetTransform().SetRotation(Quaternion::Euler({0, viewYawOffset, 0}) * GetTransform().Rotation());
}

void MenuCameraDrift::LateTick() {
    angle_ = std::fmod(angle_ + degreesPerSecond * Time::UnscaledDeltaTime(), 360.0f);
    Place();
}

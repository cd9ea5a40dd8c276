#pragma once
// A hinge about the joint axis, optionally limited to [minAngle, maxAngle]
// degrees from the pose the bodies had when the joint was built.
#include "platform/physics/Joint.h"

class HingeJoint final : public Joint {
public:
    bool UseLimits() const { return useLimits_; }
    float MinAngle() const { return minAngle_; }
    float MaxAngle() const { return maxAngle_; }
    // Degrees in [-180, 180] with min <= max; refused with a warning otherwise.
    void SetLimits(bool useLimits, float minAngle, float maxAngle);

    void VisitFields(FieldVisitor& v) override;

private:
    bool useLimits_ = false;
    float minAngle_ = -90.0f, maxAngle_ = 90.0f;
};

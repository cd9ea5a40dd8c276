#pragma once
// A ball joint whose twist axis (the joint axis) may swing inside a cone of
// `swing1` and `swing2` degrees and twist by up to `twist` degrees either
// way: enough for ragdoll shoulders, hips and necks.
#include "platform/physics/Joint.h"

class ConeTwistJoint final : public Joint {
public:
    float Swing1() const { return swing1_; }
    float Swing2() const { return swing2_; }
    float Twist() const { return twist_; }
    // Degrees in [0, 180]; refused with a warning otherwise.
    void SetLimits(float swing1, float swing2, float twist);

    void VisitFields(FieldVisitor& v) override;

private:
    float swing1_ = 45.0f, swing2_ = 45.0f, twist_ = 30.0f;
};

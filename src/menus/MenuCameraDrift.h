#pragma once
// The main menu's backdrop camera: circles a point at a radius and height,
// turning `degreesPerSecond` (real time, so it keeps moving whatever the
// time scale), and looks at the point raised by `lookHeight`, turned by
// `viewYawOffset` degrees about the vertical (negative puts the point right
// of the middle of the screen, clear of a menu on the left).
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class MenuCameraDrift : public Component {
public:
    Vector3 center;
    float radius = 12;
    float height = 4;
    float lookHeight = 1;
    float degreesPerSecond = 4;
    float startAngle = 0;  // degrees around y, 0 is on the -z side of the point
    float viewYawOffset = 0;

    // The camera's place at an angle (degrees).
    Vector3 PositionAt(float degrees) const;
    void VisitFields(FieldVisitor& v) override {
        v("center", center);
        v("radius", radius);
        v("height", height);
        v("lookHeight", lookHeight);
        v("degreesPerSecond", degreesPerSecond);
        v("startAngle", startAngle);
        v("viewYawOffset", viewYawOffset);
    }

protected:
    void OnStart() override { Place(); }
    void LateTick() override;

private:
    void Place();
    float angle_ = 0;
    bool placed_ = false;
};

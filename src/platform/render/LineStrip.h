#pragma once
// A line through points in world space, drawn as a camera-facing ribbon of
// `width` world units. Additive lines glow; others are alpha-blended.
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class LineStrip : public Component {
public:
    std::vector<Vector3> points;
    float width = 0.1f;
    Color color = Color::white();
    bool additive = false;
    // When false the points are local to the object's transform.
    bool worldSpace = true;

    std::vector<Vector3> WorldPoints() const;
    void OnEnable() override;
    void OnDisable() override;
    ~LineStrip() override;
    void VisitFields(FieldVisitor& v) override;
};

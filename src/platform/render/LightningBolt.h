#pragma once
// A glowing, jagged bolt between two objects. The path is re-jagged
// `rejagPerSecond` times a second (real time) and follows the ends as they
// move. Draws while enabled and both ends are set.
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

class LightningBolt : public Component {
public:
    Ref<SceneObject> startObject;
    Ref<SceneObject> endObject;
    int segments = 16;
    float jaggedness = 0.08f;  // sideways offset as a fraction of the bolt's length
    float width = 0.25f;
    Color color{0.55f, 0.7f, 1.0f, 1.0f};
    float rejagPerSecond = 12.0f;

    // The bolt's points, start to end: segments + 1 of them, or none when an end is missing.
    const std::vector<Vector3>& Points() const { return points_; }
    // Builds a new jagged path between the ends now.
    void Rejag();

    void OnEnable() override;
    void LateTick() override;
    void OnDisable() override;
    ~LightningBolt() override;
    void VisitFields(FieldVisitor& v) override;

private:
    std::vector<Vector3> offsets_;  // sideways offsets of the inner points
    std::vector<Vector3> points_;
    float timer_ = 0;
    void Place();
};

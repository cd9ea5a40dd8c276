#pragma once
// A light: directional (shines along its object's +z) or point (from its
// position, fading to nothing at `range`). Lights while the component is
// enabled on an active object. The first enabled directional light with
// `shadows` casts the scene's one shadow.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

enum class LightType { Directional = 0, Point = 1 };

class Light : public Component {
public:
    LightType type = LightType::Directional;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;
    bool shadows = false;

    Vector3 Direction() const { return GetTransform().Forward(); }
    // Every light that is enabled on an active object, in the order they came on.
    static const std::vector<Light*>& Enabled();
    void OnEnable() override;
    void OnDisable() override;
    ~Light() override;
    void VisitFields(FieldVisitor& v) override;
};

// Scene-wide ambient light; the renderer adds it to every lit surface.
struct AmbientLight {
    static Color Get();
    static void Set(Color c);
};

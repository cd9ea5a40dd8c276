#pragma once
// The outline highlighter: a coloured rim around every renderer of its object
// and the object's children. Shows while the component is enabled.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class Outline : public Component {
public:
    Color color = Color::yellow();
    float width = 3.0f;  // pixels

    // Switches the outline on or off with a colour.
    void Set(bool on, Color c) {
        color = c;
        SetEnabled(on);
    }
    void OnEnable() override;
    void OnDisable() override;
    ~Outline() override;
    void VisitFields(FieldVisitor& v) override;
};

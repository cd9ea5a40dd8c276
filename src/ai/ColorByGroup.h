#pragma once
// Tints an object's body in its group's colour: group 0 red, 1 green, 2 blue,
// any other unchanged. The factors multiply the colour of each of the body's
// own material copies, so tinting twice with different groups compounds.
#include "platform/math/Color.h"
#include "platform/scene/Component.h"

class ColorByGroup : public Component {
public:
    // The renderer whose materials are tinted (a Renderer component).
    Ref<Component> colorByGroup;

    static Color Factors(int id);
    void SetColor(int id);
    void OnStart() override;
    void VisitFields(FieldVisitor& v) override { v("colorByGroup", colorByGroup); }
};

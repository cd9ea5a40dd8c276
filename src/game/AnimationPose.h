#pragma once
// Holds parameters of the animation controller on its object at fixed
// values: showcase scenes and demo characters (a guard who stands aiming, a
// walker on the spot).
#include <string>
#include <vector>

#include "platform/scene/Component.h"

class AnimationPose : public Component {
public:
    struct Float {
        std::string name;
        float value = 0;
        void VisitFields(FieldVisitor& v) {
            v("name", name);
            v("value", value);
        }
    };
    std::vector<Float> floats;
    std::vector<std::string> bools;  // set true
    std::vector<Float> ints;         // values taken as whole numbers

    void Tick() override;
    void VisitFields(FieldVisitor& v) override {
        v("floats", floats);
        v("bools", bools);
        v("ints", ints);
    }
};

#pragma once
// Screen effects of the camera on the same object: colour grading and bloom.
// Grading values run from -100 to 100 with 0 leaving the picture alone:
// saturation -100 makes it grey, brightness -100 black, contrast -100 flat.
// Bloom adds a blurred glow of what is brighter than `bloomThreshold`,
// scaled by `bloomIntensity` (0: no bloom).
#include "platform/scene/Component.h"

class PostEffects : public Component {
public:
    bool colorGrading = true;
    float saturation = 0;
    float brightness = 0;
    float contrast = 0;
    bool bloom = true;
    float bloomIntensity = 0;
    float bloomThreshold = 0.9f;

    // The colour scale from brightness: 1 + brightness / 100, never below 0.
    float BrightnessFactor() const;
    // Grades one colour as the screen pass does (for tests and CPU previews).
    Color Grade(Color c) const;
    bool Active() const;
    void VisitFields(FieldVisitor& v) override;
};

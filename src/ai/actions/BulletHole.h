#pragma once
// A bullet hole decal that removes itself: it stays `lifetime` seconds, the
// last `fadeTime` of them shrinking to nothing, so a long fight does not
// leave the level covered in decals.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class BulletHole : public Component {
public:
    float lifetime = 8;
    float fadeTime = 1;

    void OnStart() override;
    void Tick() override;
    void VisitFields(FieldVisitor& v) override;

private:
    Vector3 scale;
    float age = 0;
};

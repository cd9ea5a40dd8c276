#pragma once
// The streak of an NPC bullet: a short bright segment of the LineStrip on the
// same object that flies from where the tracer was placed, along its forward
// axis, at `speed`, and removes its object once it has reached the end of
// the shot (or after `maxLifetime` seconds, whichever comes first). The path
// is fixed in the world when it starts, so a tracer spawned under a gun
// does not swing with the arm that fired it.
#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class LineStrip;

class ShotTracer : public Component {
public:
    // World units per second along the shot.
    float speed = 150;
    // Length of the visible segment.
    float streakLength = 4;
    // Length of the shot when nothing sets it.
    float range = 100;
    float maxLifetime = 1;

    // The shot ends `distance` units ahead of where the tracer stands now.
    void SetLength(float distance);
    float Length() const { return length; }
    Vector3 Start() const { return start; }
    Vector3 Direction() const { return direction; }

    void OnStart() override;
    void Tick() override;
    void VisitFields(FieldVisitor& v) override;

private:
    void Place(float head);
    Ref<LineStrip> line;
    Vector3 start;
    Vector3 direction;
    float length = 0;
    float travelled = 0;
    float age = 0;
    bool placed = false;
};

#pragma once
// What a collision handler receives: the other side of the contact, seen from
// the component's own collider. Pointers stay valid for the duration of the
// call only; keep Ref<> handles to hold on to anything.
#include <vector>

#include "platform/math/Math.h"

class Collider;
class PhysicsBody;
class SceneObject;

struct ContactPoint {
    Vector3 point;           // world position, midway between the two surfaces
    Vector3 normal;          // unit, pointing from the other collider towards this one
    float separation = 0;    // negative while the surfaces overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

class Collision {
public:
    Collision(Collider& other, PhysicsBody* otherBody, SceneObject& otherObject)
        : collider(&other), body(otherBody), object(otherObject) {}

    Collider* collider;        // the other collider
    PhysicsBody* body;         // the other collider's body, null for static scenery
    SceneObject& object;       // the other body's object, or the other collider's when static
    Vector3 relativeVelocity;  // this side's velocity minus the other's, taken before the step
    std::vector<ContactPoint> contacts;
};

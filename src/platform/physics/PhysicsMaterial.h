#pragma once
// Surface response of a collider. A contact uses one friction coefficient,
// the average of the two colliders' dynamic friction (static friction is kept
// for content and inspection); bounciness is averaged the same way.
#include "platform/scene/Fields.h"

struct PhysicsMaterial {
    float dynamicFriction = 0.6f;  // >= 0
    float staticFriction = 0.6f;   // >= 0
    float bounciness = 0.0f;       // 0 (no bounce) .. 1 (keeps all speed)

    void VisitFields(FieldVisitor& v) {
        v("dynamicFriction", dynamicFriction);
        v("staticFriction", staticFriction);
        v("bounciness", bounciness);
    }
    bool operator==(const PhysicsMaterial&) const = default;
};

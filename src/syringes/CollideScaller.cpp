/*
 * Spends one count per collision on shrinking the owner: from scale 1, count 2 gives 0.7, 0.49,
 * then removal.
 */
#include "CollideScaller.h"

#include "platform/scene/Template.h"

void CollideScaller::VisitFields(FieldVisitor& v) { v("count", count); }

void CollideScaller::OnCollisionBegin(const Collision&) {
    if (Owner().IsDestroying()) return;
    if (count <= 0) {
        Destroy(&Owner());
        return;
    }
    --count;
    Transform& t = GetTransform();
    t.SetLocalScale(t.LocalScale() * kShrink);
}

/*
 * Hands the fan's body and turn per frame to field visitors.
 */
#include "Fan.h"

#include "platform/physics/PhysicsBody.h"

void Fan::VisitFields(FieldVisitor& v) {
    v("rb", rb);
    v("force", force);
}

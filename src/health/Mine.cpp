/*
 * Filters what enters the trigger and passes a valid contact on to the charge's Explode.
 */
#include "Mine.h"

#include "RedBarrel.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsBody.h"

void Mine::VisitFields(FieldVisitor& v) {
    v("redBarrel", redBarrel);
    v("body", body);
}

void Mine::OnTriggerBegin(Collider& other) {
    // A mine with no body set skips this test and stays live.
    if (PhysicsBody* b = body.Get(); b && b->IsKinematic()) return;
    HealthManager* h = HealthManager::FindOn(&other.Owner());
    if (!h) return;
    // Tests the health found, so a child collider of a barrel is spared too.
    if (dynamic_cast<RedBarrel*>(h)) return;
    Log::Info(other.Owner().name + " " + h->Owner().name);
    if (RedBarrel* charge = redBarrel.Get()) charge->Explode();
}

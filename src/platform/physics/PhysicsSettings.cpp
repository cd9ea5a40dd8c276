/*
 * Keeps one kill height per component and hands it to the current world with the component's own
 * address as the source, so disabling the component withdraws the value only while no later source
 * has replaced it.
 */
#include "platform/physics/PhysicsSettings.h"

#include <cmath>

#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld.h"

void PhysicsSettings::SetKillHeight(float y) {
    if (!std::isfinite(y)) {
        Log::Warning("Refused a non-finite kill height for the physics settings on \"" + Name() + "\"");
        return;
    }
    killHeight_ = y;
    if (IsActiveAndEnabled())
        if (PhysicsWorld* w = PhysicsWorld::Current()) w->SetKillHeight(killHeight_, this);
}

void PhysicsSettings::VisitFields(FieldVisitor& v) {
    // The visitor works on a copy, so a value it writes still passes the setter's check; NaN
    // compares unequal and is refused there.
    float y = killHeight_;
    v("killHeight", y);
    if (y != killHeight_) SetKillHeight(y);
}

void PhysicsSettings::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->SetKillHeight(killHeight_, this);
}

void PhysicsSettings::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->ClearKillHeight(this);
}

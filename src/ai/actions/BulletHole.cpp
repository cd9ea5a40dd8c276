/*
 * Ages the object each tick, shrinks it near the end from the scale captured at start, then
 * destroys it.
 */
#include "BulletHole.h"

#include <algorithm>

#include "platform/scene/Template.h"
#include "platform/scene/Time.h"

void BulletHole::VisitFields(FieldVisitor& v) {
    v("lifetime", lifetime, AtLeast(0));
    v("fadeTime", fadeTime, AtLeast(0));
}

void BulletHole::OnStart() { scale = GetTransform().LocalScale(); }

void BulletHole::Tick() {
    if (Owner().IsDestroying()) return;
    age += Time::DeltaTime();
    if (age >= lifetime) {
        Destroy(&Owner());
        return;
    }
    const float left = lifetime - age;
    // With the defaults, age 7.75 leaves 0.25 seconds, a quarter of the starting scale; zero
    // fadeTime skips the division.
    if (fadeTime > 0 && left < fadeTime) GetTransform().SetLocalScale(scale * std::max(0.0f, left / fadeTime));
}

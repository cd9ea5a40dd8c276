/*
 * Moves a streak along a line frozen by SetLength, which must run before the first Place to give
 * it a start and direction. Tick advances the distance travelled and redraws, and removes the
 * owner at the end.
 */
#include "ShotTracer.h"

#include <algorithm>

#include "platform/render/LineStrip.h"
#include "platform/scene/Template.h"
#include "platform/scene/Time.h"

void ShotTracer::VisitFields(FieldVisitor& v) {
    v("speed", speed, AtLeast(0));
    v("streakLength", streakLength, AtLeast(0));
    v("range", range, AtLeast(0));
    v("maxLifetime", maxLifetime, AtLeast(0));
}

void ShotTracer::SetLength(float distance) {
    start = GetTransform().Position();
    direction = GetTransform().Forward();
    length = std::max(0.0f, distance);
    travelled = 0;
    placed = true;
    Place(0);
}

void ShotTracer::OnStart() {
    // A length set before the start is kept; otherwise the default range applies.
    if (!placed) SetLength(range);
}

void ShotTracer::Place(float head) {
    if (!line) line = GetComponent<LineStrip>();
    LineStrip* l = line.Get();
    if (!l) return;
    head = std::min(head, length);
    // Head 10 with a streak of 4 draws from 6 to 10; head 1 draws from 0 to 1, so the streak grows
    // out of its start.
    float tail = std::max(0.0f, head - streakLength);
    l->worldSpace = true;
    l->points = {start + direction * tail, start + direction * head};
}

void ShotTracer::Tick() {
    if (Owner().IsDestroying()) return;
    const float dt = Time::DeltaTime();
    age += dt;
    travelled += speed * dt;
    Place(travelled);
    // Gone once the tail has caught up with the end of the shot.
    if (travelled - streakLength >= length || age >= maxLifetime) Destroy(&Owner());
}

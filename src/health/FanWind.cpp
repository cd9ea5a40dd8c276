#include "FanWind.h"

#include <algorithm>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsBody.h"

void FanWind::VisitFields(FieldVisitor& v) {
    v("strength", strength, AtLeast(0));
    v("range", range, AtLeast(0.01));
}

// Begin and end, not stay: a prop that has come to rest in the wind still
// has to be pushed, and resting bodies report no stays.
void FanWind::OnTriggerBegin(Collider& other) {
    for (auto& r : inside_)
        if (r.Get() == &other) return;
    inside_.emplace_back(&other);
}

void FanWind::OnTriggerEnd(Collider& other) {
    std::erase_if(inside_, [&](const Ref<Collider>& r) { return !r.Get() || r.Get() == &other; });
}

// A disabled wind (a preview copy) forgets what it held; switched back on,
// the trigger reports what is inside afresh.
void FanWind::OnDisable() { inside_.clear(); }

Vector3 FanWind::PushAt(Vector3 point) const {
    const Transform& t = GetTransform();
    Vector3 axis = t.Forward();
    float along = Vector3::Dot(point - t.Position(), axis);
    if (along < 0 || along > range) return Vector3::zero();
    return axis * (strength * (1.0f - along / range));
}

void FanWind::PhysicsTick() {
    std::erase_if(inside_, [](const Ref<Collider>& r) { return !r.Get(); });
    PhysicsBody* own = GetComponentInParent<PhysicsBody>();
    std::vector<PhysicsBody*> pushed;
    for (auto& r : inside_) {
        Collider* c = r.Get();
        PhysicsBody* body = c && c->Enabled() ? c->AttachedBody() : nullptr;
        if (!body || body == own || body->IsKinematic()) continue;
        // A body with several colliders in the wind is pushed once.
        if (std::find(pushed.begin(), pushed.end(), body) != pushed.end()) continue;
        pushed.push_back(body);
        Vector3 push = PushAt(body->GetTransform().Position());
        if (push.SqrMagnitude() > 0) body->AddForce(push, ForceMode::Acceleration);
    }
}

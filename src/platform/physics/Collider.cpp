/*
 * Carries the state common to the collider shapes and keeps the physics world informed of it.
 * Enabling adds the collider to the current world, and disabling or destroying removes it. Between
 * those, setters store a checked value and report it through ShapeChanged, except the material.
 * The world-space geometry is built on the derived class's local triangles.
 */
#include "platform/physics/Collider.h"

#include <cmath>

#include "WorldImpl.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneObject.h"

Collider::Collider() = default;

Collider::~Collider() {
    if (state_)
        if (PhysicsWorld* w = PhysicsWorld::Current()) w->Remove(*this);
}

std::string Collider::Who() const { return "collider on \"" + Name() + "\""; }

void Collider::ShapeChanged() {
    // The version rises even while the collider is out of the world, when there is no record to
    // notify the world about.
    ++shapeVersion_;
    if (state_)
        if (PhysicsWorld* w = PhysicsWorld::Current()) w->Changed(*this);
}

void Collider::SetTrigger(bool trigger) {
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    ShapeChanged();
}

void Collider::SetCenter(Vector3 center) {
    if (!center.IsFinite()) {
        Log::Warning("Refused a non-finite centre for the " + Who());
        return;
    }
    if (center == center_) return;
    center_ = center;
    ShapeChanged();
}

void Collider::SetMaterial(const PhysicsMaterial& m) {
    auto bad = [](float f) { return !std::isfinite(f) || f < 0.0f; };
    if (bad(m.dynamicFriction) || bad(m.staticFriction) || bad(m.bounciness) || m.bounciness > 1.0f) {
        Log::Warning("Refused a physics material for the " + Who() +
                     ": frictions must be zero or more and bounciness between 0 and 1");
        return;
    }
    material_ = m;  // read by every new contact, no rebuild needed
}

PhysicsBody* Collider::AttachedBody() const {
    // While registered, the world's record decides the body. Otherwise the search climbs from the
    // collider's own object and takes the first active body.
    if (state_) return state_->body ? state_->body->body : nullptr;
    for (SceneObject* o = &Owner(); o; o = o->Parent())
        if (auto* b = o->GetComponent<PhysicsBody>(); b && b->IsActiveAndEnabled()) return b;
    return nullptr;
}

void Collider::AppendWorldTriangles(std::vector<Vector3>& vertices, std::vector<int>& indices) const {
    std::vector<Vector3> local;
    std::vector<int> localIdx;
    AppendLocalTriangles(local, localIdx);
    const Transform& t = GetTransform();
    // Read before anything is appended: with 8 vertices already there, local index 2 becomes 10.
    int base = static_cast<int>(vertices.size());
    for (Vector3 p : local) vertices.push_back(t.TransformPoint(p));
    for (int i : localIdx) indices.push_back(base + i);
}

Bounds Collider::WorldBounds() const {
    if (!IsActiveAndEnabled()) return Bounds();
    std::vector<Vector3> v;
    std::vector<int> idx;
    AppendWorldTriangles(v, idx);
    if (v.empty()) return Bounds();
    Vector3 mn = v[0], mx = v[0];
    for (Vector3 p : v) {
        mn = Vector3::Min(mn, p);
        mx = Vector3::Max(mx, p);
    }
    return Bounds::FromMinMax(mn, mx);
}

void Collider::VisitFields(FieldVisitor& v) {
    bool trigger = isTrigger_;
    v("isTrigger", trigger);
    SetTrigger(trigger);
    Vector3 c = center_;
    v("center", c);
    SetCenter(c);
    PhysicsMaterial m = material_;
    v("material", m);
    // SetMaterial does not compare with the stored value itself, so the check is made here.
    if (!(m == material_)) SetMaterial(m);
}

void Collider::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Add(*this);
}

void Collider::OnDisable() {
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Remove(*this);
}

/*
 * Gives physics tests a small scene to build in and a recorder to hang on its objects. Setup runs
 * the base fixture first, then registers the physics types and adds the physics world before it
 * creates the ground. A test places shapes through the helpers and advances time frame by frame.
 * Contact calls that reach a recorder are appended to its list, which the test reads afterwards or
 * follows through a callback.
 */
#pragma once
// A headless engine with a real physics world, a static ground slab whose
// top face is y = 0, and helpers to build bodies and step exactly.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/EngineFixture.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"

// Remembers every collision and trigger call it gets, in order.
class EventLog final : public Component {
public:
    // Holds copies of names and numbers rather than pointers, so an entry stays readable after the
    // other object is destroyed.
    struct Entry {
        std::string kind;   // "CollisionBegin", "TriggerEnd", ...
        std::string other;  // the other collider's object
        int contacts = 0;
        Vector3 normal;     // first contact's normal
        Vector3 point;      // first contact's point
        Vector3 relativeVelocity;
        int64_t step = 0;
    };
    std::vector<Entry> entries;
    // Runs after the entry is stored, so a callback can already find the event at the back of
    // entries. It may be left empty.
    std::function<void(const std::string& kind)> onEvent;

    // Folds runs of the same kind into one: Begin, Stay, Stay, End comes back as Begin, Stay, End.
    // The number of Stay calls then does not matter to a test that compares the order. A kind that
    // returns after another is listed again.
    std::vector<std::string> Kinds() const {
        std::vector<std::string> k;
        for (auto& e : entries)
            if (k.empty() || k.back() != e.kind) k.push_back(e.kind);
        return k;
    }
    int Count(const std::string& kind) const {
        int n = 0;
        for (auto& e : entries) n += e.kind == kind;
        return n;
    }

    void OnCollisionBegin(const Collision& c) override { Record("CollisionBegin", c); }
    void OnCollisionStay(const Collision& c) override { Record("CollisionStay", c); }
    void OnCollisionEnd(const Collision& c) override { Record("CollisionEnd", c); }
    void OnTriggerBegin(Collider& c) override { RecordTrigger("TriggerBegin", c); }
    void OnTriggerStay(Collider& c) override { RecordTrigger("TriggerStay", c); }
    void OnTriggerEnd(Collider& c) override { RecordTrigger("TriggerEnd", c); }

private:
    // The normal and point stay zero when the collision carries no contacts, so check the contacts
    // count before relying on them.
    void Record(const char* kind, const Collision& c) {
        Entry e{kind, c.collider->Owner().name, static_cast<int>(c.contacts.size()), {}, {}, c.relativeVelocity,
                Engine::Get().PhysicsStepCount()};
        if (!c.contacts.empty()) {
            e.normal = c.contacts[0].normal;
            e.point = c.contacts[0].point;
        }
        entries.push_back(e);
        if (onEvent) onEvent(kind);
    }
    void RecordTrigger(const char* kind, Collider& c) {
        entries.push_back({kind, c.Owner().name, 0, {}, {}, {}, Engine::Get().PhysicsStepCount()});
        if (onEvent) onEvent(kind);
    }
};

class PhysicsFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterPhysicsTypes();
        engine->AddModule(std::make_unique<PhysicsWorld>());
        ground = engine->CreateObject("Ground");
        ground->GetTransform().SetPosition({0, -0.5f, 0});
        // The slab is 1 thick and centred at y = -0.5, which puts its top at 0. It reaches 20
        // units from the origin along x and z, and beyond that bodies fall past it.
        ground->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
    }

    // Exactly `n` physics steps (one per frame).
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) engine->Frame(Engine::kPhysicsStep);
    }
    // Adding 0.5 before the cast rounds to the nearest whole step: a quotient of 74.99 gives 75
    // steps, where plain truncation would give 74.
    void Seconds(float s) { Step(static_cast<int>(s / Engine::kPhysicsStep + 0.5f)); }

    // Static because it has a collider and no PhysicsBody. DynamicBox builds on this and adds the
    // body.
    SceneObject* StaticBox(const std::string& name, Vector3 pos, Vector3 size) {
        SceneObject* o = engine->CreateObject(name);
        o->GetTransform().SetPosition(pos);
        o->AddComponent<BoxCollider>()->SetSize(size);
        return o;
    }
    PhysicsBody* DynamicBox(const std::string& name, Vector3 pos, Vector3 size = {1, 1, 1}, float mass = 1.0f) {
        SceneObject* o = StaticBox(name, pos, size);
        auto* b = o->AddComponent<PhysicsBody>();
        b->SetMass(mass);
        return b;
    }
    PhysicsBody* Ball(const std::string& name, Vector3 pos, float radius = 0.5f) {
        SceneObject* o = engine->CreateObject(name);
        o->GetTransform().SetPosition(pos);
        o->AddComponent<SphereCollider>()->SetRadius(radius);
        return o->AddComponent<PhysicsBody>();
    }

    SceneObject* ground = nullptr;
};

// Compares the straight-line distance, not each axis, and a distance equal to tol passes. A NaN
// coordinate makes the comparison false and so fails.
inline ::testing::AssertionResult Near(Vector3 a, Vector3 b, float tol) {
    if ((a - b).Magnitude() <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not within " << tol
                                         << " of (" << b.x << ", " << b.y << ", " << b.z << ")";
}

// A seeded storm of run-time changes (adding, removing, switching, moving,
// re-parenting, re-layering, rescaling, destroying from handlers, querying)
// that must never crash or corrupt memory; run under the sanitizers in CI.
#include "PhysicsFixture.h"

#include <random>

#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/HingeJoint.h"

namespace {

// Destroys its own object the first time it is hit hard.
class Fragile final : public Component {
public:
    // DestroyNow takes the object and its collider away while the contact that reported the hit is
    // still being delivered, so delivery must not touch either afterwards.
    void OnCollisionBegin(const Collision& c) override {
        if (c.relativeVelocity.Magnitude() > 3.0f) Engine::Get().DestroyNow(&Owner());
    }
    // Switches off whatever enters its trigger, except the ground everything stands on.
    void OnTriggerBegin(Collider& other) override {
        // Without the tag test a single Fragile trigger touching the floor would switch it off,
        // and the height check at the end would fail for every body left. It relies on the tag set
        // before the first step.
        if (!other.CompareTag("Ground")) other.SetEnabled(false);
    }
};

}  // namespace

using ChurnTest = PhysicsFixture;

TEST_F(ChurnTest, RandomRunTimeChangesStaySafe) {
    ground->SetTag("Ground");
    // The fixed seed makes a failing storm repeatable. Adding, removing or reordering a single
    // draw changes everything after it, and another standard library may map the same seed to
    // other values.
    std::mt19937 rng(1234);
    // Both bounds are inclusive, so pick(3) gives 0, 1 or 2, and n must be at least 1. Used as a
    // condition, pick(3) is true two times in three.
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    auto range = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    // Entries are not erased when their objects die. The Ref reads as null instead, so the list
    // keeps growing and holds more dead slots as the storm goes on.
    std::vector<Ref<SceneObject>> objects;
    // Returns null when the list is empty or eight draws in a row hit dead entries, so each use of
    // the result below has to check it.
    auto randomLive = [&]() -> SceneObject* {
        // The empty test also keeps pick from being called with 0, which would ask for the invalid
        // range 0 to -1.
        for (int tries = 0; tries < 8 && !objects.empty(); ++tries)
            if (SceneObject* o = objects[pick(static_cast<int>(objects.size()))].Get()) return o;
        return nullptr;
    };
    // One to three changes land between two steps, so the world also meets combinations it has not
    // yet simulated, such as a body added and removed at once.
    for (int step = 0; step < 400; ++step) {
        int ops = 1 + pick(3);
        for (int k = 0; k < ops; ++k) {
            SceneObject* o = randomLive();
            switch (pick(14)) {
                case 0: case 1: {  // a new prop, sometimes under another object
                    SceneObject* parent = pick(3) == 0 ? o : nullptr;
                    SceneObject* n = engine->CreateObject("Prop", parent);
                    n->GetTransform().SetPosition({range(-4, 4), range(0.5f, 6), range(-4, 4)});
                    switch (pick(3)) {
                        case 0: n->AddComponent<BoxCollider>()->SetSize({range(0.2f, 2), range(0.2f, 2), range(0.2f, 2)}); break;
                        case 1: n->AddComponent<SphereCollider>()->SetRadius(range(0.1f, 1)); break;
                        default: n->AddComponent<CapsuleCollider>()->SetDirection(pick(3)); break;
                    }
                    if (pick(3)) n->AddComponent<PhysicsBody>()->SetMass(range(0.5f, 20));
                    if (pick(4) == 0) n->AddComponent<Fragile>();
                    // The collider is there because each branch of the switch above adds one.
                    if (pick(6) == 0) n->GetComponent<Collider>()->SetTrigger(true);
                    objects.emplace_back(n);
                    break;
                }
                case 2: if (o) engine->DestroyNow(o); break;
                case 3: if (o) engine->Destroy(o); break;
                case 4: if (o) o->SetActive(!o->ActiveSelf()); break;
                case 5: if (o) if (auto* c = o->GetComponent<Collider>()) c->SetEnabled(!c->Enabled()); break;
                case 6: if (o) if (auto* b = o->GetComponent<PhysicsBody>()) b->SetKinematic(!b->IsKinematic()); break;
                // Only childless objects are rescaled, but a scaled one can still gain children
                // later through cases 0, 1 and 9.
                case 7: if (o && o->ChildCount() == 0) o->GetTransform().SetLocalScale({range(0.3f, 2), range(0.3f, 2), range(0.3f, 2)}); break;
                // Layer 2 comes up half the time: 1/4 directly plus 3/4 times 1/3. The closing
                // check skips objects on it.
                case 8: if (o) o->SetLayer(pick(4) == 0 ? 2 : pick(3)); break;
                case 9:
                    if (o) {
                        SceneObject* p = randomLive();
                        // Parenting to itself or to one of its own descendants would close a loop
                        // in the hierarchy. A null p is allowed and makes o a root.
                        if (p != o && !(p && p->GetTransform().IsChildOf(&o->GetTransform())))
                            o->GetTransform().SetParent(p ? &p->GetTransform() : nullptr);
                    }
                    break;
                case 10: if (o) if (auto* b = o->GetComponent<PhysicsBody>()) {
                        b->AddExplosionForce(range(0, 10), {0, 0, 0}, 8, 1, ForceMode::Impulse);
                        b->AddTorque({range(-5, 5), range(-5, 5), range(-5, 5)});
                    } break;
                case 11: if (o) if (o->GetComponent<PhysicsBody>() && !o->GetComponent<Joint>()) {
                        Joint* j = pick(2) ? static_cast<Joint*>(o->AddComponent<HingeJoint>())
                                           : static_cast<Joint*>(o->AddComponent<ConeTwistJoint>());
                        // p may be o itself or have no body, so the joint is also handed its own
                        // body or null.
                        if (SceneObject* p = randomLive()) j->SetConnectedBody(p->GetComponent<PhysicsBody>());
                    } break;
                case 12: if (o) if (auto* j = o->GetComponent<Joint>()) engine->DestroyNow(j); break;
                default: if (o) if (auto* b = o->GetComponent<PhysicsBody>()) engine->DestroyNow(b); break;
            }
        }
        // The queries run after the changes but before the step, so they must already reflect what
        // was just switched off, moved or destroyed.
        RaycastHit hit;
        Physics::Raycast({range(-4, 4), 10, range(-4, 4)}, Vector3::down(), hit);
        Physics::BoxCast({0, 3, -8}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, hit, Quaternion::Euler(0, range(0, 90), 0), 16);
        for (Collider* c : Physics::OverlapSphere({range(-4, 4), 1, range(-4, 4)}, 2, LayerMask::Everything(),
                                                  QueryTriggers::Collide))
            ASSERT_TRUE(c->IsActiveAndEnabled()) << "a query found a switched-off collider";
        Step();
    }
    // Whatever is left still falls onto the ground and stays above it.
    Seconds(2.0f);
    for (auto& r : objects)
        if (SceneObject* o = r.Get(); o && o->ActiveInHierarchy())
            if (auto* b = o->GetComponent<PhysicsBody>(); b && !b->IsKinematic() && b->IsActiveAndEnabled()) {
                Collider* c = o->GetComponentInChildren<Collider>();
                if (c && c->IsActiveAndEnabled() && !c->IsTrigger() && o->Layer() != 2) {
                    EXPECT_GT(o->GetTransform().Position().y, -1.0f) << "a body fell through the ground";
                }
            }
}

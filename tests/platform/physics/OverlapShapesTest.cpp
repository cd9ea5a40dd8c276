// Sphere overlaps measure each collider's own shape: a sphere just clear of a
// face, an edge or a capsule's rounded end finds nothing, one just touching it
// finds it, for turned, offset and body-borne colliders alike.
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/SphereCollider.h"
#include "PhysicsFixture.h"

namespace {
class OverlapShapes : public PhysicsFixture {
protected:
    // Searches layer 3 alone, the layer Place assigns, and compares pointers, so another collider
    // within reach cannot pass for the one asked about.
    bool Finds(Vector3 at, float radius, const Collider* c) {
        for (Collider* f : Physics::OverlapSphere(at, radius, LayerMask::Only(3))) {
            if (f == c) return true;
        }
        return false;
    }
    // Puts a collider of type T on a new object in layer 3. With body set, the object also gets a
    // kinematic PhysicsBody, which covers body-borne colliders without letting them fall. The
    // caller sets the size afterwards and must sync before it queries.
    template <class T>
    T* Place(Vector3 at, Vector3 euler, bool body) {
        SceneObject* o = engine->CreateObject("Shape");
        o->SetLayer(3);
        o->GetTransform().SetPosition(at);
        o->GetTransform().SetEulerAngles(euler);
        T* c = o->AddComponent<T>();
        if (body) o->AddComponent<PhysicsBody>()->SetKinematic(true);
        return c;
    }
};

TEST_F(OverlapShapes, TouchingCountsAndAMillimetreClearDoesNot) {
    // Each pair of cases brackets the surface. The box's end face is at x = 1, so a centre at
    // 1.299 with radius 0.3 overlaps by a millimetre and one at 1.301 misses by one. Past the
    // edge, the offset (0.2, 0.2) is 0.2828 away, between the radii 0.2829 and 0.2820.
    struct Case {
        const char* what;
        Vector3 offset;  // sphere centre from the shape's centre, in the shape's turned frame
        float radius;
        bool touches;
    };
    // A 2 x 1 x 1 box, a sphere of radius 0.5 and a capsule of radius 0.25 and
    // height 2 along x, each 10 units up and turned 30 degrees about y.
    const Case boxCases[] = {
        {"box face, touching", {1.0f + 0.299f, 0, 0}, 0.3f, true},
        {"box face, clear", {1.0f + 0.301f, 0, 0}, 0.3f, false},
        {"box edge, touching", {1.0f + 0.2f, 0.5f + 0.2f, 0}, 0.2829f, true},
        {"box edge, clear", {1.0f + 0.2f, 0.5f + 0.2f, 0}, 0.2820f, false},
        {"inside the box", {0.2f, 0, 0}, 0.01f, true},
    };
    // The height of 2 includes the rounded ends, so the capsule's tip is at x = 1 and its side at
    // y = 0.25.
    const Case capsuleCases[] = {
        {"capsule side, touching", {0, 0.25f + 0.199f, 0}, 0.2f, true},
        {"capsule side, clear", {0, 0.25f + 0.201f, 0}, 0.2f, false},
        {"capsule end, touching", {1.0f + 0.199f, 0, 0}, 0.2f, true},
        {"capsule end, clear", {1.0f + 0.201f, 0, 0}, 0.2f, false},
    };
    const Case sphereCases[] = {
        {"sphere, touching", {0.5f + 0.299f, 0, 0}, 0.3f, true},
        {"sphere, clear", {0.5f + 0.301f, 0, 0}, 0.3f, false},
    };
    const Quaternion turn = Quaternion::Euler({0, 30, 0});
    for (bool body : {false, true}) {
        const Vector3 at{4, 10, -3};
        auto* box = Place<BoxCollider>(at, {0, 30, 0}, body);
        box->SetSize({2, 1, 1});
        // No step runs in this test, so the sync is what brings the placed pose to the queries.
        Physics::SyncTransforms();
        for (const Case& c : boxCases)
            EXPECT_EQ(Finds(at + turn * c.offset, c.radius, box), c.touches) << c.what << (body ? " (on a body)" : "");
        // Each shape takes the same spot in turn, so this one goes before the next is placed.
        DestroyNow(&box->Owner());

        auto* capsule = Place<CapsuleCollider>(at, {0, 30, 0}, body);
        capsule->SetRadius(0.25f);
        capsule->SetHeight(2);
        // Direction 0 lays the capsule along x, the axis the end cases probe.
        capsule->SetDirection(0);
        Physics::SyncTransforms();
        for (const Case& c : capsuleCases)
            EXPECT_EQ(Finds(at + turn * c.offset, c.radius, capsule), c.touches) << c.what << (body ? " (on a body)" : "");
        DestroyNow(&capsule->Owner());

        auto* sphere = Place<SphereCollider>(at, {0, 30, 0}, body);
        sphere->SetRadius(0.5f);
        Physics::SyncTransforms();
        for (const Case& c : sphereCases)
            EXPECT_EQ(Finds(at + turn * c.offset, c.radius, sphere), c.touches) << c.what << (body ? " (on a body)" : "");
        DestroyNow(&sphere->Owner());
    }
}

TEST_F(OverlapShapes, AnOffsetColliderOnABodyIsMeasuredWhereItSits) {
    SceneObject* o = engine->CreateObject("Body");
    o->SetLayer(3);
    o->GetTransform().SetPosition({0, 10, 0});
    auto* near = o->AddComponent<BoxCollider>();
    SceneObject* child = engine->CreateObject("Far", o);
    child->SetLayer(3);
    child->GetTransform().SetLocalPosition({5, 0, 0});
    auto* far = child->AddComponent<SphereCollider>();
    far->SetRadius(0.5f);
    o->AddComponent<PhysicsBody>()->SetKinematic(true);
    Physics::SyncTransforms();
    EXPECT_TRUE(Finds({5, 10, 0.9f}, 0.45f, far));
    EXPECT_FALSE(Finds({5, 10, 0.9f}, 0.35f, far));
    EXPECT_FALSE(Finds({5, 10, 0.9f}, 0.45f, near)) << "the compound's other part is far away";
    EXPECT_TRUE(Finds({0, 10, 0.9f}, 0.45f, near));
}
}  // namespace

// Bad values are refused with a warning naming the object; nothing crashes.
#include "PhysicsFixture.h"

#include <cmath>

#include "platform/physics/HingeJoint.h"
#include "platform/scene/Types.h"

using BadInputTest = PhysicsFixture;

// One object carries all the components, so a single name check serves every case. The cases share
// state: a setter that let a bad value through would also disturb the cases after it.
TEST_F(BadInputTest, RefusedValuesWarnAndKeepThePreviousOne) {
    const float nan = std::nanf("");
    SceneObject* o = engine->CreateObject("Barrel");
    auto* body = o->AddComponent<PhysicsBody>();
    auto* box = o->AddComponent<BoxCollider>();
    auto* sphere = o->AddComponent<SphereCollider>();
    auto* capsule = o->AddComponent<CapsuleCollider>();
    auto* hinge = o->AddComponent<HingeJoint>();
    // The lambdas hold references to the local component pointers, so the table must not outlive
    // this test. Since no attempt may succeed, "unchanged" compares with the value a fresh
    // component has.
    struct Case { const char* what; std::function<void()> attempt; std::function<bool()> unchanged; };
    const Case cases[] = {
        {"zero mass", [&] { body->SetMass(0); }, [&] { return body->Mass() == 1.0f; }},
        {"negative mass", [&] { body->SetMass(-3); }, [&] { return body->Mass() == 1.0f; }},
        {"NaN mass", [&] { body->SetMass(nan); }, [&] { return body->Mass() == 1.0f; }},
        {"negative drag", [&] { body->SetDrag(-1); }, [&] { return body->Drag() == 0.0f; }},
        {"NaN force", [&] { body->AddForce({nan, 0, 0}, ForceMode::Impulse); }, [&] { return body->Velocity() == Vector3(); }},
        {"infinite velocity", [&] { body->SetVelocity({0, INFINITY, 0}); }, [&] { return body->Velocity() == Vector3(); }},
        {"flat box", [&] { box->SetSize({1, 0, 1}); }, [&] { return box->Size() == Vector3(1, 1, 1); }},
        {"negative box", [&] { box->SetSize({-1, 1, 1}); }, [&] { return box->Size() == Vector3(1, 1, 1); }},
        {"zero radius", [&] { sphere->SetRadius(0); }, [&] { return sphere->Radius() == 0.5f; }},
        {"negative capsule radius", [&] { capsule->SetRadius(-0.1f); }, [&] { return capsule->Radius() == 0.5f; }},
        {"capsule axis 3", [&] { capsule->SetDirection(3); }, [&] { return capsule->Direction() == 1; }},
        {"bounciness 2", [&] { box->SetMaterial({0.5f, 0.5f, 2.0f}); }, [&] { return box->Material().bounciness == 0.0f; }},
        {"zero joint axis", [&] { hinge->SetAxis({}); }, [&] { return hinge->Axis() == Vector3(1, 0, 0); }},
        {"reversed hinge limits", [&] { hinge->SetLimits(true, 40, -40); }, [&] { return !hinge->UseLimits(); }},
    };
    for (const Case& c : cases) {
        // Every case expects the same name in the log, so without clearing, the first warning
        // would satisfy all that follow.
        log.Clear();
        c.attempt();
        EXPECT_TRUE(c.unchanged()) << c.what;
        EXPECT_TRUE(log.Contains("\"Barrel\"", LogLevel::Warning)) << c.what << ": the warning names the object";
    }
    // A NaN or infinity that had slipped into the simulation would reach Bullet during these
    // steps.
    Step(5);  // and the world still runs
}

// Each case fails for its own reason and is matched by a piece of the warning text. The object
// then joins the simulation with no mesh, which must leave nothing to collide with.
TEST_F(BadInputTest, DegenerateMeshesAreRefusedAndStayOutOfTheWorld) {
    SceneObject* o = engine->CreateObject("Rock");
    auto* mesh = o->AddComponent<MeshCollider>();
    struct Case { const char* what; std::vector<Vector3> v; std::vector<int> i; const char* why; };
    // An empty mesh is expected to fail the index count check even though zero divides by three.
    // Index 7 is out of range because there are just three vertices, and the collinear points have
    // valid indices but span no area.
    const Case cases[] = {
        {"empty", {}, {}, "multiple of three"},
        {"collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2}, "zero area"},
        {"index out of range", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7}, "outside"},
        {"half a triangle", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1}, "multiple of three"},
        {"NaN vertex", {{0, 0, 0}, {std::nanf(""), 0, 0}, {0, 0, 1}}, {0, 1, 2}, "not finite"},
    };
    for (const Case& c : cases) {
        log.Clear();
        EXPECT_FALSE(mesh->SetMesh(c.v, c.i)) << c.what;
        EXPECT_TRUE(log.Contains(c.why, LogLevel::Warning)) << c.what;
        EXPECT_TRUE(log.Contains("\"Rock\"", LogLevel::Warning)) << c.what;
    }
    // A body whose one collider has no shape must still survive being added and stepped.
    o->AddComponent<PhysicsBody>();
    Step(3);
    std::vector<Vector3> v;
    std::vector<int> idx;
    // The output vectors start empty, so a vertex in them would mean that part of a refused mesh
    // had been kept.
    mesh->AppendWorldTriangles(v, idx);
    EXPECT_TRUE(v.empty());
    // The sphere reaches 0.4 below the ground's top face at y = 0, so the ground is the one
    // expected hit.
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 0.4f).size() == 1u) << "only the ground";
}

// A visitor that writes the given values into the fields it names, as a
// template load does.
struct WriteFields : FieldVisitor {
    // Both maps are keyed by field name. Names missing from them leave their field as it was, so a
    // test lists just what it wants to change.
    std::map<std::string, float> floats;
    std::map<std::string, Vector3> vectors;
    void Visit(std::string_view n, float& f) override {
        // The value is written straight through the reference with no check. Refusing a bad one is
        // therefore up to the component being visited. The name is copied to a string because the
        // map's default comparison cannot look up a string_view.
        if (auto it = floats.find(std::string(n)); it != floats.end()) f = it->second;
    }
    void Visit(std::string_view n, Vector3& v) override {
        if (auto it = vectors.find(std::string(n)); it != vectors.end()) v = it->second;
    }
};

TEST_F(BadInputTest, FieldsLoadThroughTheSameChecks) {
    // An ASSERT, because the code below creates this type by name and uses the result without
    // testing it.
    ASSERT_TRUE(Types::HasComponent("PhysicsBody"));
    for (const char* name : {"BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider", "HingeJoint",
                             "ConeTwistJoint"})
        EXPECT_TRUE(Types::HasComponent(name)) << name;
    SceneObject* o = engine->CreateObject("Authored");
    // Creation by name hands back a general component pointer. The cast is right because the name
    // in the string and the type in the cast are the same.
    auto* body = static_cast<PhysicsBody*>(o->AddComponent("PhysicsBody"));
    auto* box = static_cast<BoxCollider*>(o->AddComponent("BoxCollider"));
    WriteFields good;
    good.floats = {{"mass", 4.0f}};
    good.vectors = {{"size", {2, 3, 4}}};
    // A valid load comes first, so the values to be restored later are 4 and (2, 3, 4). Falling
    // back to the defaults would not pass for keeping the previous value.
    body->VisitFields(good);
    box->VisitFields(good);
    EXPECT_EQ(body->Mass(), 4.0f);
    EXPECT_EQ(box->Size(), Vector3(2, 3, 4));
    WriteFields bad;
    bad.floats = {{"mass", -1.0f}};
    // One zero component is enough to refuse the size, and the x of 2 loaded earlier has to be
    // back afterwards.
    bad.vectors = {{"size", {0, 3, 4}}};
    body->VisitFields(bad);
    box->VisitFields(bad);
    EXPECT_EQ(body->Mass(), 4.0f);
    EXPECT_EQ(box->Size(), Vector3(2, 3, 4));
    // The log is not cleared in this test, so the count covers it whole: one warning for each
    // refused field and none for the valid load.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

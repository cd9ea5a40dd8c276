// Physics costs: a pile of 500 falling props, queries against a scene of 500
// bodies, and 50 ragdolls of 11 bodies and 10 joints each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>

#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Engine.h"

namespace {

// How the bodies ended up, so a fast but exploding simulation shows.
void ReportRest(Engine& e, benchmark::State& state) {
    // The large start value is replaced by the first body's height. With no bodies at all it would
    // be reported as it is.
    double maxSpeed = 0, height = 0, lowest = 1e9;
    auto bodies = e.FindObjectsOfType<PhysicsBody>();
    for (PhysicsBody* b : bodies) {
        maxSpeed = std::max(maxSpeed, static_cast<double>(b->Velocity().Magnitude()));
        double y = b->GetTransform().Position().y;
        height += y;
        lowest = std::min(lowest, y);
    }
    state.counters["endMaxSpeed"] = maxSpeed;
    // The mean is guarded because an empty list would divide by zero.
    state.counters["endMeanY"] = bodies.empty() ? 0 : height / bodies.size();
    state.counters["endLowestY"] = lowest;
}

// Builds the world that every benchmark here starts from. The ground box is 1 thick and centred at
// -0.5, so its top lies at y = 0 and start heights can be read as heights above ground. It has no
// PhysicsBody, so ReportRest leaves it out.
std::unique_ptr<Engine> MakeWorld() {
    Log::SetEchoLevel(LogLevel::Error);
    auto e = std::make_unique<Engine>();
    e->AddModule(std::make_unique<PhysicsWorld>());
    SceneObject* ground = e->CreateObject("Ground");
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({200, 1, 200});
    return e;
}

// Boxes and barrels (capsules lying on their side) in a loose grid over
// `area`, `layers` deep, slightly turned so they tumble.
void AddProps(Engine& e, int count, float area, float startHeight, std::mt19937& rng) {
    std::uniform_real_distribution<float> jitter(-0.2f, 0.2f), angle(0.0f, 360.0f);
    // Props stand 1.5 apart, so an area of 12 gives 8 per row and an area of 60 gives 40. An area
    // below 1.5 would give 0 and a division by zero below.
    int perRow = static_cast<int>(area / 1.5f);
    for (int i = 0; i < count; ++i) {
        // With 8 per row, prop 100 is in layer 1, cell 36, so column 4 and row 4. Started at
        // height 1 over an area of 12, it sits near (0, 2.5, 0) before jitter.
        int layer = i / (perRow * perRow), cell = i % (perRow * perRow);
        Vector3 p(-area * 0.5f + (cell % perRow) * 1.5f + jitter(rng), startHeight + layer * 1.5f,
                  -area * 0.5f + (cell / perRow) * 1.5f + jitter(rng));
        SceneObject* o = e.CreateObject(i % 2 ? "Barrel" : "Crate");
        // The jitter of 0.2 times 50 tilts a prop by up to 10 degrees about x and z, while the
        // turn about y can be anything.
        o->GetTransform().SetPositionAndRotation(p, Quaternion::Euler(jitter(rng) * 50, angle(rng), jitter(rng) * 50));
        if (i % 2) {
            auto* c = o->AddComponent<CapsuleCollider>();
            c->SetRadius(0.4f);
            c->SetHeight(1.2f);
            c->SetDirection(2);
        } else {
            o->AddComponent<BoxCollider>();
        }
        // Odd props are barrels and weigh twice as much as crates, so the two kinds alternate
        // through the pile.
        o->AddComponent<PhysicsBody>()->SetMass(i % 2 ? 20.0f : 10.0f);
    }
}

void BM_PileOf500PerStep(benchmark::State& state) {
    auto e = MakeWorld();
    std::mt19937 rng(7);
    AddProps(*e, 500, 12.0f, 1.0f, rng);  // 8 x 8 per layer, 8 layers: they fall into a heap
    e->Frame(Engine::kPhysicsStep);
    // Each iteration advances the same pile further, so the average covers falling, colliding and
    // resting. Another iteration count would change that mix and the figure with it.
    for (auto _ : state) e->Frame(Engine::kPhysicsStep);
    ReportRest(*e, state);
}
// 600 steps: twelve seconds of falling, tumbling and settling.
BENCHMARK(BM_PileOf500PerStep)->Unit(benchmark::kMillisecond)->Iterations(600);

// 500 bodies spread over a 60 x 60 area, settled.
std::unique_ptr<Engine> QueryScene() {
    auto e = MakeWorld();
    std::mt19937 rng(11);
    // At 40 per row a layer holds 1,600 cells, so all 500 props start in the bottom layer and none
    // is stacked.
    AddProps(*e, 500, 60.0f, 0.6f, rng);
    // These untimed steps let the props come to rest, so the queries meet bodies that have already
    // dropped and not a falling crowd.
    for (int i = 0; i < 150; ++i) e->Frame(Engine::kPhysicsStep);
    return e;
}

void BM_Raycast(benchmark::State& state) {
    auto e = QueryScene();
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(-30, 30), dir(-1, 1);
    // The rays are drawn beforehand to keep random numbers and normalising out of the timing. Even
    // the flattest direction, (1, -0.3, 1), comes down from 1.6 to the ground in about 7.7 units,
    // well within the 50 allowed.
    std::vector<std::pair<Vector3, Vector3>> rays;
    for (int i = 0; i < 10000; ++i)
        rays.push_back({{pos(rng), 1.6f, pos(rng)}, Vector3(dir(rng), -0.3f, dir(rng)).Normalized()});
    size_t i = 0, hits = 0;
    RaycastHit hit;
    for (auto _ : state) {
        // The remainder lets the list wrap round; at the 10,000 iterations set below, each ray is
        // used once.
        auto& r = rays[i++ % rays.size()];
        hits += Physics::Raycast(r.first, r.second, hit, 50.0f);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hitRate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond)->Iterations(10000);

void BM_OverlapSphereRadius6(benchmark::State& state) {
    auto e = QueryScene();
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(-30, 30);
    size_t found = 0;
    // The position is drawn inside the timed loop, so two random numbers are part of each
    // measurement. A sphere of radius 6 centred at height 1 reaches the ground box as well as
    // nearby props.
    for (auto _ : state) found += Physics::OverlapSphere({pos(rng), 1, pos(rng)}, 6.0f).size();
    state.SetItemsProcessed(state.iterations());
    state.counters["colliders"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapSphereRadius6)->Unit(benchmark::kMicrosecond)->Iterations(1000);

void BM_BoxSweep10(benchmark::State& state) {
    auto e = QueryScene();
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> pos(-30, 30), dir(-1, 1);
    size_t hits = 0;
    RaycastHit hit;
    for (auto _ : state) {
        // The fixed downward part keeps the vector from being zero before it is normalised. The
        // flattest direction drops only about 1.4 over 10 units, so a sweep starting at height 2
        // can end without touching the ground.
        Vector3 d = Vector3(dir(rng), -0.2f, dir(rng)).Normalized();
        hits += Physics::BoxCast({pos(rng), 2.0f, pos(rng)}, {0.5f, 0.5f, 0.5f}, d, hit, Quaternion::identity(), 10.0f);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hitRate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BoxSweep10)->Unit(benchmark::kMicrosecond)->Iterations(1000);

// A ragdoll: pelvis, spine, head, two upper and lower arms, two thighs and shins.
void AddRagdoll(Engine& e, Vector3 at) {
    // Makes one capsule with its body and returns the body, which the joints below need. Positions
    // are relative to the point given for the whole figure.
    auto part = [&](const char* name, Vector3 local, float radius, float height, int axis, float mass) {
        SceneObject* o = e.CreateObject(name);
        o->GetTransform().SetPosition(at + local);
        auto* c = o->AddComponent<CapsuleCollider>();
        c->SetRadius(radius);
        c->SetHeight(height);
        c->SetDirection(axis);
        auto* b = o->AddComponent<PhysicsBody>();
        b->SetMass(mass);
        return b;
    };
    // The joint sits on the child, and the anchor is an offset from the child's centre. For the
    // spine, 1.35 - 0.2 gives 1.15, which is the top of the pelvis capsule at 1.0 + 0.15.
    auto cone = [](PhysicsBody* child, PhysicsBody* parent, Vector3 anchor, Vector3 axis) {
        auto* j = child->Owner().AddComponent<ConeTwistJoint>();
        j->SetConnectedBody(parent);
        j->SetAnchor(anchor);
        j->SetAxis(axis);
    };
    auto hinge = [](PhysicsBody* child, PhysicsBody* parent, Vector3 anchor) {
        auto* j = child->Owner().AddComponent<HingeJoint>();
        j->SetConnectedBody(parent);
        j->SetAnchor(anchor);
        j->SetAxis({1, 0, 0});
        // The range from -120 to 0 lets the joint bend to one side only, starting from the
        // straight pose at its upper limit.
        j->SetLimits(true, -120, 0);
    };
    PhysicsBody* pelvis = part("Hips", {0, 1.0f, 0}, 0.15f, 0.4f, 0, 10);
    PhysicsBody* spine = part("Spine", {0, 1.35f, 0}, 0.15f, 0.5f, 1, 10);
    PhysicsBody* head = part("Head", {0, 1.75f, 0}, 0.12f, 0.24f, 1, 4);
    PhysicsBody* lUpper = part("LeftUpperArm", {-0.4f, 1.5f, 0}, 0.06f, 0.4f, 0, 2);
    PhysicsBody* lLower = part("LeftLowerArm", {-0.8f, 1.5f, 0}, 0.05f, 0.4f, 0, 1.5f);
    PhysicsBody* rUpper = part("RightUpperArm", {0.4f, 1.5f, 0}, 0.06f, 0.4f, 0, 2);
    PhysicsBody* rLower = part("RightLowerArm", {0.8f, 1.5f, 0}, 0.05f, 0.4f, 0, 1.5f);
    PhysicsBody* lThigh = part("LeftUpperLeg", {-0.15f, 0.65f, 0}, 0.08f, 0.5f, 1, 5);
    PhysicsBody* lShin = part("LeftLowerLeg", {-0.15f, 0.22f, 0}, 0.06f, 0.45f, 1, 3);
    PhysicsBody* rThigh = part("RightUpperLeg", {0.15f, 0.65f, 0}, 0.08f, 0.5f, 1, 5);
    PhysicsBody* rShin = part("RightLowerLeg", {0.15f, 0.22f, 0}, 0.06f, 0.45f, 1, 3);
    // Joints come after all the parts because each needs two finished bodies. Together they form a
    // tree rooted at the pelvis: 10 joints for 11 bodies, with no loops.
    cone(spine, pelvis, {0, -0.2f, 0}, {0, 1, 0});
    cone(head, spine, {0, -0.15f, 0}, {0, 1, 0});
    cone(lUpper, spine, {0.2f, 0, 0}, {-1, 0, 0});
    cone(rUpper, spine, {-0.2f, 0, 0}, {1, 0, 0});
    hinge(lLower, lUpper, {0.2f, 0, 0});
    hinge(rLower, rUpper, {-0.2f, 0, 0});
    cone(lThigh, pelvis, {0, 0.25f, 0}, {0, -1, 0});
    cone(rThigh, pelvis, {0, 0.25f, 0}, {0, -1, 0});
    hinge(lShin, lThigh, {0, 0.22f, 0});
    hinge(rShin, rThigh, {0, 0.22f, 0});
}

void BM_FiftyRagdollsPerStep(benchmark::State& state) {
    auto e = MakeWorld();
    // Ten per row, 3 apart: ragdoll 23 stands at x = -6, z = -1.5. The figure is about 2 wide
    // across its arms, so neighbours start without touching. The height of 0.5 makes them drop
    // before they collapse.
    for (int i = 0; i < 50; ++i) AddRagdoll(*e, {(i % 10) * 3.0f - 15, 0.5f, (i / 10) * 3.0f - 7.5f});
    e->Frame(Engine::kPhysicsStep);
    for (auto _ : state) e->Frame(Engine::kPhysicsStep);
    // The end counters help in reading the time: a high final speed means the bodies had not come
    // to rest.
    ReportRest(*e, state);
}
// 300 steps: six seconds of collapsing and lying still.
BENCHMARK(BM_FiftyRagdollsPerStep)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();

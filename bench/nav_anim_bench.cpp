// Navigation and animation costs per frame: crowds of agents re-planning on a
// large level, and crowds of animated humanoids.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/AnimatorSetup.h"
#include "platform/anim/HumanoidRig.h"
#include "platform/log/Log.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavTypes.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Random.h"

namespace {
// Times building a navigation mesh, reading it back from a cache folder, moving agents over it,
// and animating a crowd of humanoids. Level generates the triangles that the navigation benchmarks
// pass to BakeFromTriangles, and the agent runs bake before creating any agent. The humanoid run
// needs no mesh but loads its animator set-up from the assets folder. That folder is worked out
// from the path this source was compiled under, so the source tree must still be there at run
// time.
std::filesystem::path AssetsRoot() { return std::filesystem::path(__FILE__).parent_path().parent_path() / "assets"; }

// A 100 x 100 floor with a 9 x 9 grid of 4 x 4 blocks and a few long walls.
void Level(std::vector<Vector3>& v, std::vector<int>& idx) {
    // The first triangle runs a, c, b. For the floor's corners that makes the normal point up, so
    // swapping the order would turn the floor over.
    auto quad = [&](Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
        // The vertex count before inserting is the offset for this shape's indices, which lets all
        // shapes share one pair of arrays.
        int s = static_cast<int>(v.size());
        v.insert(v.end(), {a, b, c, d});
        idx.insert(idx.end(), {s, s + 2, s + 1, s, s + 3, s + 2});
    };
    quad({-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50});
    auto box = [&](Vector3 lo, Vector3 hi) {
        int s = static_cast<int>(v.size());
        // The bits of i choose the corner: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is
        // therefore high x, low y, high z.
        for (int i = 0; i < 8; ++i)
            v.push_back({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
        // Each row lists one face's corners so that both of its triangles face outwards; the loop
        // below splits it into corners 0, 1, 2 and 0, 2, 3.
        const int f[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
        for (auto& q : f) idx.insert(idx.end(), {s + q[0], s + q[1], s + q[2], s + q[0], s + q[2], s + q[3]});
    };
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) {
            // Centres run from -40 to 40 in steps of 10. Blocks reach 2 to each side, which leaves
            // aisles 6 wide between them.
            float x = -40 + i * 10.0f, z = -40 + j * 10.0f;
            box({x - 2, 0, z - 2}, {x + 2, 2.5f, z + 2});
        }
    // The two walls stand in the middle of aisles, one along x and one along z, so some routes
    // have to go around them.
    box({-30, 0, 4.5f}, {30, 3, 5.5f});
    box({4.5f, 0, -45}, {5.5f, 3, 0});
}

// Sets the log's echo level on construction and does not put the old level back afterwards.
struct Quiet {
    Quiet() { Log::SetEchoLevel(LogLevel::Error); }
};

void BM_BakeLevel100(benchmark::State& state) {
    Quiet q;
    Engine engine;
    engine.AddModule(std::make_unique<NavigationSystem>());
    auto* nav = engine.Module<NavigationSystem>();
    std::vector<Vector3> v;
    std::vector<int> idx;
    Level(v, idx);
    for (auto _ : state) benchmark::DoNotOptimize(nav->BakeFromTriangles(v, idx));
}
BENCHMARK(BM_BakeLevel100)->Unit(benchmark::kMillisecond);

// The same level when an earlier run kept its mesh: key, read, check, load.
void BM_LoadLevel100FromCache(benchmark::State& state) {
    Quiet q;
    // The process id in the name keeps two runs at the same time from sharing or deleting each
    // other's folder.
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("sandbox-nav-bench-" + std::to_string(static_cast<long long>(::getpid())));
    // Clears anything left under the same name, so the mesh read below was made by this run.
    std::filesystem::remove_all(folder);
    {
        // The inner scope destroys the engine before the folder is removed.
        Engine engine;
        engine.AddModule(std::make_unique<NavigationSystem>());
        auto* nav = engine.Module<NavigationSystem>();
        nav->SetCacheFolder(folder);
        std::vector<Vector3> v;
        std::vector<int> idx;
        Level(v, idx);
        // This untimed bake fills the cache folder. The loop then passes the same triangles, so
        // the kept mesh can be matched.
        nav->BakeFromTriangles(v, idx);
        for (auto _ : state) {
            benchmark::DoNotOptimize(nav->BakeFromTriangles(v, idx));
            // A mesh from any other source would make the figure a bake time, so the run is marked
            // as failed instead.
            if (nav->LastMeshSource() != NavigationSystem::MeshSource::Cache) {
                state.SkipWithError("the kept mesh was not used");
                break;
            }
        }
    }
    // With an error code, a failed removal does not throw and the result already measured is kept.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_LoadLevel100FromCache)->Unit(benchmark::kMillisecond);

void BM_Agents100Replanning(benchmark::State& state) {
    Quiet q;
    Engine engine;
    RegisterNavTypes();
    engine.AddModule(std::make_unique<NavigationSystem>());
    auto* nav = engine.Module<NavigationSystem>();
    std::vector<Vector3> v;
    std::vector<int> idx;
    Level(v, idx);
    nav->BakeFromTriangles(v, idx);
    // Lane 3 has its middle at -15, and the shift of up to 1.5 gives -16.5 to -13.5, between block
    // edges at -18 and -12.
    auto free = [&] {
        // A point in an aisle between the blocks.
        float x = -45 + 10.0f * Random::Range(0, 10) + Random::Range(-1.5f, 1.5f);
        float z = -45 + 10.0f * Random::Range(0, 10) + Random::Range(-1.5f, 1.5f);
        return Vector3{x, 0, z};
    };
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 100; ++i) {
        SceneObject* o = engine.CreateObject("Agent");
        o->GetTransform().SetPosition(free());
        agents.push_back(o->AddComponent<NavAgent>());
    }
    engine.Frame(1.0f / 60);
    for (auto* a : agents) a->SetDestination(free());
    // Picks whose turn it is: frame 0 re-aims agents 0 and 60, while frame 40 re-aims agent 40
    // alone, since 100 is past the end.
    int frame = 0;
    for (auto _ : state) {
        // Each agent gets a new destination once a second, spread over the frames.
        for (size_t i = frame % 60; i < agents.size(); i += 60) agents[i]->SetDestination(free());
        ++frame;
        engine.Frame(1.0f / 60);
    }
    state.counters["agents"] = 100;
}
BENCHMARK(BM_Agents100Replanning)->Unit(benchmark::kMicrosecond);

// Chasers: every agent gets a destination that has moved a little every frame.
void BM_Agents100ChasingEveryFrame(benchmark::State& state) {
    Quiet q;
    Engine engine;
    RegisterNavTypes();
    engine.AddModule(std::make_unique<NavigationSystem>());
    auto* nav = engine.Module<NavigationSystem>();
    std::vector<Vector3> v;
    std::vector<int> idx;
    Level(v, idx);
    nav->BakeFromTriangles(v, idx);
    std::vector<NavAgent*> agents;
    std::vector<Vector3> targets;
    for (int i = 0; i < 100; ++i) {
        SceneObject* o = engine.CreateObject("Agent");
        o->GetTransform().SetPosition({-45.0f + (i % 10) * 10, 0, -45.0f + (i / 10) * 10});
        agents.push_back(o->AddComponent<NavAgent>());
        // The goal mirrors the start through the origin: agent 0 goes from (-45, -45) to (45, 45)
        // and agent 99 the other way.
        targets.push_back({45.0f - (i % 10) * 10, 0, 45.0f - (i / 10) * 10});
    }
    engine.Frame(1.0f / 60);
    int frame = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < agents.size(); ++i) {
            // The goal circles its base point at radius 2, moving about 0.04 units a frame. Adding
            // i to the angle keeps the agents out of step.
            Vector3 t = targets[i] + Vector3{std::sin(frame * 0.02f + i) * 2, 0, std::cos(frame * 0.02f + i) * 2};
            agents[i]->SetDestination(t);
        }
        ++frame;
        engine.Frame(1.0f / 60);
    }
}
BENCHMARK(BM_Agents100ChasingEveryFrame)->Unit(benchmark::kMicrosecond);

void BM_Humanoids100(benchmark::State& state) {
    Quiet q;
    EngineOptions o;
    o.assetsRoot = AssetsRoot();
    Engine engine(o);
    RegisterAnimTypes();
    engine.AddModule(std::make_unique<AnimationSystem>());
    auto* setup = engine.Assets().Load<AnimatorSetup>("anim/npc");
    if (!setup) {
        state.SkipWithError("anim/npc did not load");
        return;
    }
    std::vector<AnimationController*> cs;
    for (int i = 0; i < 100; ++i) {
        SceneObject* obj = engine.CreateObject("NPC");
        obj->GetTransform().SetPosition({(i % 10) * 2.0f, 0, (i / 10) * 2.0f});
        obj->AddComponent<HumanoidRig>()->Build(1.8f);
        auto* c = obj->AddComponent<AnimationController>();
        c->SetSetup(setup);
        c->applyRootMotion = true;
        // The remainders mix the states across the crowd: NPC 21 has weapon 2 and both aims and
        // crouches, NPC 1 has weapon 2 and does neither.
        c->SetInteger("Weapon", 1 + i % 2);
        c->SetBool("Aim", i % 3 == 0);
        c->SetBool("Crouch", i % 7 == 0);
        cs.push_back(c);
    }
    int frame = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < cs.size(); ++i) {
            cs[i]->SetFloat("Speed", 2.0f + 1.5f * std::sin(frame * 0.01f + i), 0.1f, 1.0f / 60);
            cs[i]->SetFloat("AngularSpeed", 0.5f * std::cos(frame * 0.013f + i), 0.1f, 1.0f / 60);
            // Each NPC is triggered every 90 frames, and the offset i spreads them out: NPC 10 has
            // its turn at frame 80.
            if ((frame + i) % 90 == 0) cs[i]->SetTrigger("Shooting");
        }
        ++frame;
        engine.Frame(1.0f / 60);
    }
}
BENCHMARK(BM_Humanoids100)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();

// Frame preparation for a busy level: 300 props and 50 characters of 15
// primitive parts each, a shadowed sun and screen effects. Reports the draw
// calls the frame needs (counter "draw_calls") and the CPU time to work the
// frame out (culling, batching, effect geometry) with the drawing itself
// left out.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/PostEffects.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Tint.h"
#include "platform/scene/Engine.h"

namespace {

// Builds one fixed scene per benchmark and measures the renderer on it. BuildLevel makes the
// engine, adds the headless render module, fills the world, runs one frame and hands back the
// engine with borrowed pointers into it. Two benchmarks then call Render() directly, so no engine
// frame passes between iterations and the world stays as built, while the third steps the whole
// engine and lets its scene move on. Counters are read after the loop, so they describe the last
// iteration, not an average.
struct Level {
    std::unique_ptr<Engine> engine;
    RenderModule* renderer = nullptr;
    Camera* camera = nullptr;
};

Material* AddMaterial(Engine& e, const char* id, const char* shader, Color c) {
    auto m = std::make_unique<Material>(shader);
    m->SetColor("_BaseColor", c);
    // The store takes the material over through the moved pointer, so callers hold only a borrowed
    // one. The downcast holds because the asset just added is a Material.
    return static_cast<Material*>(e.Assets().Add(id, std::move(m)));
}

Level BuildLevel() {
    Log::SetEcho(false);
    Level level;
    level.engine = std::make_unique<Engine>();
    Engine& e = *level.engine;
    RegisterRenderTypes();
    e.AddModule(RenderModule::Headless());
    level.renderer = e.Module<RenderModule>();

    SceneObject* camObj = e.CreateObject("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->GetTransform().SetPositionAndRotation({0, 25, -45}, Quaternion::Euler(30, 0, 0));
    level.camera = camObj->AddComponent<Camera>();
    auto* post = camObj->AddComponent<PostEffects>();
    post->bloomIntensity = 1;
    post->saturation = -10;
    SceneObject* sun = e.CreateObject("Sun");
    sun->GetTransform().SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>()->shadows = true;

    const char* meshes[] = {"builtin/mesh/box", "builtin/mesh/cylinder", "builtin/mesh/sphere", "builtin/mesh/capsule"};
    Material* propMats[] = {AddMaterial(e, "bench/wood", "lit", {0.6f, 0.4f, 0.2f, 1}),
                            AddMaterial(e, "bench/barrel", "lit", {0.8f, 0.1f, 0.1f, 1}),
                            AddMaterial(e, "bench/metal", "lit", {0.6f, 0.6f, 0.65f, 1}),
                            AddMaterial(e, "bench/ice", "freeze", Color::white())};
    SceneObject* ground = e.CreateObject("Ground");
    ground->GetTransform().SetLocalScale({10, 1, 10});
    auto* gr = ground->AddComponent<MeshRenderer>();
    gr->mesh = e.Assets().Load<Mesh>("builtin/mesh/plane");
    gr->SetSharedMaterial(propMats[0]);

    for (int i = 0; i < 300; ++i) {
        SceneObject* o = e.CreateObject("Prop");
        // 20 columns by 15 rows, 3 units apart: x runs from -30 to 27 and z from -10 to 32. Prop
        // 45 is column 5, row 2, at (-15, 0.5, -4).
        o->GetTransform().SetPosition({static_cast<float>(i % 20) * 3 - 30, 0.5f, static_cast<float>(i / 20) * 3 - 10});
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = e.Assets().Load<Mesh>(meshes[i % 4]);
        // The extra 1 keeps the index within the four materials, since i % 3 is at most 2. The
        // freeze material at index 3 needs both conditions: i = 29 gives 2 + 1 = 3, but i = 58
        // gives 1 + 1 = 2. Only props 29, 116, 203 and 290 get it.
        r->SetSharedMaterial(propMats[i % 3 + (i % 29 == 0 ? 1 : 0)]);
        if (i % 7 == 0) MultiplyMaterialColors(*r, {1, 0.5f, 0.5f, 1});  // group tint: own copy
        if (i % 50 == 0) {
            auto* fx = o->AddComponent<ParticleEffect>();
            fx->ApplyPreset(ParticlePreset::Smoke);
        }
    }

    Material* skin = AddMaterial(e, "bench/skin", "lit", {1, 0.8f, 0.6f, 1});
    Material* cloth = AddMaterial(e, "bench/cloth", "lit", {0.2f, 0.3f, 0.8f, 1});
    for (int c = 0; c < 50; ++c) {
        SceneObject* body = e.CreateObject("Npc");
        body->GetTransform().SetPosition({static_cast<float>(c % 10) * 5 - 25, 0, static_cast<float>(c / 10) * 5 + 30});
        auto* r = body->AddComponent<SkinnedMeshRenderer>();
        // Both materials are shared by all 50 characters, and the last argument of AddPart below
        // alternates between 0 and 1 to match these two entries.
        r->SetSharedMaterials({skin, cloth});
        for (int part = 0; part < 15; ++part) {
            SceneObject* bone = e.CreateObject("Bone", body);
            // Bones are children of the body, so these offsets are local to it: x cycles through
            // -0.3, 0 and 0.3 while y climbs 0.12 per part, up to 1.68 for part 14.
            bone->GetTransform().SetLocalPosition({(part % 3 - 1) * 0.3f, part * 0.12f, 0});
            r->AddPart(e.Assets().Load<Mesh>(part % 4 == 0 ? "builtin/mesh/sphere" : "builtin/mesh/box"), bone, {},
                       Quaternion::Euler(0, part * 10.0f, 0), {0.25f, 0.25f, 0.25f}, part % 2);
        }
        // Comes after SetSharedMaterials, as the tint multiplies the colours of materials the
        // renderer already has. Neighbouring characters differ in tint: 17 red, 17 green and 16
        // blue.
        MultiplyMaterialColors(*r, c % 3 == 0 ? Color::red() : c % 3 == 1 ? Color::green() : Color::blue());
    }
    e.Frame(1.0f / 60.0f);  // start hooks, first simulation step
    // The engine lives on the heap behind the unique_ptr, so renderer and camera still point at
    // the right objects once the struct has been returned. They last no longer than the engine
    // does.
    return level;
}

void BM_PrepareBusyFrame(benchmark::State& state) {
    Level level = BuildLevel();
    for (auto _ : state) {
        level.renderer->Render();
        // Consuming a result of Render() keeps the compiler from treating the call's outcome as
        // unused.
        benchmark::DoNotOptimize(level.renderer->Stats().drawCalls);
    }
    const RenderStats& s = level.renderer->Stats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["batches"] = s.batches;
    state.counters["meshes"] = s.instances;
    state.counters["triangles"] = s.triangles;
}
BENCHMARK(BM_PrepareBusyFrame)->Unit(benchmark::kMicrosecond);

// The busy level in the middle of an explosion chain: 20 effects of 450 live
// particles each (9,000 billboards) on top of the props and characters.
void BM_PrepareFrameWith9000Particles(benchmark::State& state) {
    Level level = BuildLevel();
    for (int i = 0; i < 20; ++i) {
        SceneObject* o = level.engine->CreateObject("Blast");
        o->GetTransform().SetPosition({static_cast<float>(i % 5) * 6 - 12, 1, static_cast<float>(i / 5) * 6});
        auto* fx = o->AddComponent<ParticleEffect>();
        // Set before Play(), together with the limits below, so the effect starts with these
        // values and not with its defaults.
        fx->playOnAwake = false;
        // The cap has to be at least the burst, or the effect could not hold all 450 particles and
        // the total of 20 x 450 = 9,000 would not be reached.
        fx->maxParticles = 450;
        fx->burst = 450;
        // Far longer than the single 1/60 s step run below, so no particle reaches the end of its
        // life before the measured loop.
        fx->startLifetime = 1000;
        fx->Play();
    }
    level.engine->Frame(1.0f / 60.0f);
    for (auto _ : state) {
        level.renderer->Render();
        benchmark::DoNotOptimize(level.renderer->Stats().particles);
    }
    state.counters["particles"] = level.renderer->Stats().particles;
}
BENCHMARK(BM_PrepareFrameWith9000Particles)->Unit(benchmark::kMicrosecond);

// The whole engine frame headless (simulation of particles included), for scale.
void BM_HeadlessFrameWithRenderer(benchmark::State& state) {
    Level level = BuildLevel();
    for (auto _ : state) level.engine->Frame(1.0f / 60.0f);
    state.counters["draw_calls"] = level.renderer->Stats().drawCalls;
}
BENCHMARK(BM_HeadlessFrameWithRenderer)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

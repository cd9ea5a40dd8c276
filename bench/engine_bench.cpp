// Engine core costs: frame dispatch, template copies, upward messages.
#include <benchmark/benchmark.h>

#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Template.h"
#include "platform/scene/Types.h"

namespace {
// Times single engine paths by filling a fresh Engine with small components that do almost nothing
// themselves, so the figure is mostly the engine's own overhead. The first group covers ticking,
// copying a linked hierarchy and sending a message up a chain of parents. The second gives
// thousands of owners pending calls and routines through MakeWaiters, then lets OwnerLoop hop
// between owners while a small lambda does the measured work. Set-up, and the occasional clean-up
// frame, stay outside the timing.
class Ticker : public Component {
public:
    int ticks = 0;
    void Tick() override { ++ticks; }
};

// Carries two references as well as plain values, so copying it involves links between objects and
// between components.
class Linked : public Component {
public:
    Ref<SceneObject> target;
    Ref<Linked> peer;
    float value = 1.0f;
    int count = 3;
    // Each field is handed over under a fixed name; a field added above without a line here would
    // not reach the visitor.
    void VisitFields(FieldVisitor& v) override {
        v("target", target);
        v("peer", peer);
        v("value", value);
        v("count", count);
    }
};

class Receiver : public Component {
public:
    int received = 0;
    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override {
        if (name == "HitCallback") {
            ++received;
            return true;
        }
        return Component::ReceiveMessage(name, arg);
    }
};

void Register() {
    Types::RegisterComponent<Ticker>("BenchTicker");
    Types::RegisterComponent<Linked>("BenchLinked");
}

void BM_FrameDispatch10k(benchmark::State& state) {
    Log::SetEcho(false);
    Engine engine;
    for (int i = 0; i < 10000; ++i) engine.CreateObject("o")->AddComponent<Ticker>();
    // One untimed frame first, so that first-frame work for the 10,000 new components does not
    // count.
    engine.Frame(1.0f / 60.0f);
    for (auto _ : state) engine.Frame(1.0f / 60.0f);
    state.SetLabel("10,000 objects, one ticking component each");
}
BENCHMARK(BM_FrameDispatch10k)->Unit(benchmark::kMicrosecond);

void BM_InstantiateTemplate(benchmark::State& state) {
    Log::SetEcho(false);
    Register();
    Engine engine;
    // Build the prototype in the scene, then copy it: copies of live objects
    // take the same path as copies of loaded templates.
    SceneObject* proto = engine.CreateObject("proto");
    std::vector<SceneObject*> objs{proto};
    // Parent (i - 1) / 3 gives each object up to three children: parts 1 to 3 hang under proto,
    // part 4 under part 1, and part 29 under part 9.
    for (int i = 1; i < 30; ++i) objs.push_back(engine.CreateObject("part" + std::to_string(i), objs[(i - 1) / 3]));
    for (int i = 0; i < 30; ++i)
        for (int k = 0; k < 2; ++k) {
            auto* l = objs[i]->AddComponent<Linked>();
            // The target is seven places on and wraps round, so object 29 points at object 6 and
            // no reference leaves the prototype.
            l->target = objs[(i + 7) % 30];
        }
    std::vector<Linked*> links;
    for (auto* o : objs)
        for (auto* l : o->GetComponents<Linked>()) links.push_back(l);
    // The peers form one ring over all 60 components, the last pointing back at the first. This
    // needs the full list, so it runs after every component has been added.
    for (size_t i = 0; i < links.size(); ++i) links[i]->peer = links[(i + 1) % links.size()];
    proto->SetActive(false);  // copies start inactive too, so no hooks distort the figure

    int made = 0;
    for (auto _ : state) {
        SceneObject* copy = Instantiate(proto);
        benchmark::DoNotOptimize(copy);
        // The 256th copy is still alive during this zero-length frame and is destroyed afterwards,
        // inside the timing like the others.
        if (++made % 256 == 0) {
            state.PauseTiming();
            engine.Frame(0.0f);
            state.ResumeTiming();
        }
        DestroyNow(copy);
    }
    state.SetLabel("30 objects, 60 components, internal references (copy + removal)");
}
BENCHMARK(BM_InstantiateTemplate)->Unit(benchmark::kMicrosecond);

void BM_MessageUpwards10Deep(benchmark::State& state) {
    Log::SetEcho(false);
    Engine engine;
    SceneObject* obj = engine.CreateObject("level0");
    obj->AddComponent<Receiver>();
    // Each new object becomes the child of the one before, so obj ends as level9, the deepest, and
    // the message starts there.
    for (int i = 1; i < 10; ++i) {
        obj = engine.CreateObject("level" + std::to_string(i), obj);
        obj->AddComponent<Receiver>();
    }
    int damage = 10;
    for (auto _ : state) obj->SendMessageUpwards("HitCallback", damage);
    state.SetLabel("10 objects, one receiver each");
}
BENCHMARK(BM_MessageUpwards10Deep)->Unit(benchmark::kNanosecond);
// Owners with routines and delayed calls: the cost of finding one owner's
// entries among many.
class Waiter : public Component {
public:
    // A million seconds is over eleven days, so the routine stays pending for the whole run.
    Routine Wait() { co_await Seconds(1.0e6f); }
    Routine Loop() {
        for (;;) co_await NextFrame();
    }
    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override {
        if (name == "Ping") return true;
        return Component::ReceiveMessage(name, arg);
    }
};

constexpr int kOwners = 10000;

std::vector<Waiter*> MakeWaiters(Engine& engine) {
    std::vector<Waiter*> out;
    for (int i = 0; i < kOwners; ++i) {
        auto* w = engine.CreateObject("w")->AddComponent<Waiter>();
        w->Invoke("Ping", 1.0e6f);
        w->StartRoutine(w->Wait());
        out.push_back(w);
    }
    engine.Frame(1.0f / 60.0f);
    return out;
}

// Every so often a paused frame sweeps what was cancelled.
template <class F>
void OwnerLoop(benchmark::State& state, std::vector<Waiter*>& waiters, Engine& engine, F&& f) {
    int i = 0;
    for (auto _ : state) {
        // 7919 shares no factor with 10,000, so the walk reaches every owner once before
        // repeating: 0, 7919, 5838 and so on. The cast comes before the multiplication because an
        // int product would overflow past i = 271,181.
        f(*waiters[(static_cast<size_t>(i) * 7919u) % waiters.size()]);
        if (++i % 256 == 0) {
            state.PauseTiming();
            engine.Frame(1.0f / 60.0f);
            state.ResumeTiming();
        }
    }
}

void BM_CancelInvokeAmong10k(benchmark::State& state) {
    Log::SetEcho(false);
    Engine engine;
    auto waiters = MakeWaiters(engine);
    // The call is put back at once, so each owner again has exactly one pending when its turn
    // comes round.
    OwnerLoop(state, waiters, engine, [](Waiter& w) {
        w.CancelInvoke("Ping");
        w.Invoke("Ping", 1.0e6f);
    });
    state.SetLabel("10,000 owners, one delayed call and one routine each (cancel + invoke again)");
}
BENCHMARK(BM_CancelInvokeAmong10k)->Unit(benchmark::kNanosecond);

void BM_IsInvokingAmong10k(benchmark::State& state) {
    Log::SetEcho(false);
    Engine engine;
    auto waiters = MakeWaiters(engine);
    OwnerLoop(state, waiters, engine, [](Waiter& w) { benchmark::DoNotOptimize(w.IsInvoking("Ping")); });
    state.SetLabel("10,000 owners, one delayed call each");
}
BENCHMARK(BM_IsInvokingAmong10k)->Unit(benchmark::kNanosecond);

void BM_StopRoutinesAmong10k(benchmark::State& state) {
    Log::SetEcho(false);
    Engine engine;
    auto waiters = MakeWaiters(engine);
    OwnerLoop(state, waiters, engine, [](Waiter& w) {
        w.StopAllRoutines();
        w.StartRoutine(w.Wait());
    });
    state.SetLabel("10,000 owners, one routine each (stop all of one owner + start again)");
}
BENCHMARK(BM_StopRoutinesAmong10k)->Unit(benchmark::kNanosecond);

void BM_RoutineRunningAmong10k(benchmark::State& state) {
    Log::SetEcho(false);
    Engine engine;
    auto waiters = MakeWaiters(engine);
    std::vector<RoutineHandle> handles;
    // MakeWaiters has already started one routine per owner, so this second one brings the total
    // to 20,000. Only the second ones are looked up.
    for (auto* w : waiters) handles.push_back(w->StartRoutine(w->Wait()));
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(engine.IsRoutineRunning(handles[(i++ * 7919u) % handles.size()]));
    state.SetLabel("20,000 routines of 10,000 owners, a handle looked up");
}
BENCHMARK(BM_RoutineRunningAmong10k)->Unit(benchmark::kNanosecond);

void BM_ResumeRoutines10k(benchmark::State& state) {
    Log::SetEcho(false);
    Engine engine;
    for (int i = 0; i < kOwners; ++i) {
        auto* w = engine.CreateObject("w")->AddComponent<Waiter>();
        // No delayed call is added here, so the frames carry routine work without any pending
        // calls beside it.
        w->StartRoutine(w->Loop());
    }
    engine.Frame(1.0f / 60.0f);
    for (auto _ : state) engine.Frame(1.0f / 60.0f);
    state.SetLabel("10,000 routines resumed every frame");
}
BENCHMARK(BM_ResumeRoutines10k)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();

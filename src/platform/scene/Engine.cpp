#include "Engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/scene/Random.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/Time.h"
#include "platform/scene/Types.h"

namespace {
Engine* g_engine = nullptr;
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

struct Engine::RoutineEntry {
    uint64_t id = 0;
    Routine::Handle handle;
    Component* owner = nullptr;
    std::shared_ptr<ObjectLife> ownerLife;
    bool running = false;
    bool cancelled = false;
    bool done = false;
};

struct Engine::InvokeEntry {
    Component* target = nullptr;
    std::shared_ptr<ObjectLife> life;
    std::string name;
    double due = 0;
    float repeat = -1;
    bool cancelled = false;
};

Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      assets_(std::make_unique<AssetStore>(options_.assetsRoot)),
      scene_(std::make_unique<Scene>("Untitled", -1)),
      persistent_(std::make_unique<Scene>("Persistent", -1)) {
    assert(!g_engine && "only one engine may run at a time");
    g_engine = this;
    Random::InitState(options_.seed);
}

Engine::~Engine() {
    // Objects first (their hooks may still talk to modules), then routines,
    // then the modules themselves.
    for (Scene* s : {scene_.get(), persistent_.get()}) {
        std::vector<Ref<SceneObject>> roots;
        for (auto& root : s->roots_) roots.emplace_back(root.get());
        for (auto& r : roots)
            if (SceneObject* o = r.Get()) DestroyImmediately(*o);
    }
    for (auto& e : routines_)
        if (e->handle) e->handle.destroy();
    routines_.clear();
    graveyard_.clear();
    scene_.reset();
    persistent_.reset();
    modules_.clear();
    assets_.reset();
    g_engine = nullptr;
}

Engine& Engine::Get() {
    assert(g_engine && "no engine is running");
    return *g_engine;
}

Engine* Engine::TryGet() { return g_engine; }

// ---- frames ---------------------------------------------------------------

void Engine::Frame(float dt) {
    if (!(dt >= 0.0f)) dt = 0.0f;
    dt = std::min(dt, options_.maxFrameTime);
    ++frame_;
    unscaledDt_ = dt;
    realTime_ += dt;
    dt_ = dt * timeScale_;
    gameTime_ += dt_;

    for (auto& m : modules_) m->PollInput();
    RunStarts();

    physicsAccumulator_ += dt_;
    while (physicsAccumulator_ >= kPhysicsStep - kTimeEpsilon) {
        physicsAccumulator_ -= kPhysicsStep;
        ++physicsSteps_;
        fixedTime_ += kPhysicsStep;
        inPhysicsTick_ = true;
        ForEachActiveComponent([](Component& c) { c.PhysicsTick(); });
        for (auto& m : modules_) m->PhysicsStep(kPhysicsStep);
        ResumeRoutines(3);
        inPhysicsTick_ = false;
    }

    ForEachActiveComponent([](Component& c) { c.Tick(); });
    ResumeRoutines(5);
    RunInvokes();
    for (auto& m : modules_) m->Animate(dt_);
    ForEachActiveComponent([](Component& c) { c.LateTick(); });
    for (auto& m : modules_) m->Render();
    EndOfFrame();
}

void Engine::RunFrames(int count, float dt) {
    for (int i = 0; i < count && !quitRequested_; ++i) Frame(dt);
}

void Engine::Advance(float seconds, float dt) {
    double end = realTime_ + seconds - kTimeEpsilon;
    while (realTime_ < end && !quitRequested_) Frame(dt);
}

float Engine::DeltaTime() const { return inPhysicsTick_ ? kPhysicsStep : dt_; }

void Engine::SetTimeScale(float s) {
    if (!(s >= 0.0f) || !std::isfinite(s)) {
        Log::Warning("Refused time scale " + std::to_string(s) + ": it must be 0 or more");
        return;
    }
    timeScale_ = s;
}

void Engine::RunStarts() {
    auto queue = std::move(startQueue_);
    startQueue_.clear();
    for (auto& r : queue) {
        Component* c = r.Get();
        if (!c) continue;
        c->startQueued_ = false;
        if (c->enableCalled_ && !c->started_) {
            c->started_ = true;
            c->OnStart();
        }
    }
}

void Engine::EndOfFrame() {
    inEndPass_ = true;
    ++endPasses_;
    ResumeRoutines(9);
    ProcessDestroyQueue();
    if (scenePending_) {
        scenePending_ = false;
        std::string id = pendingScene_;
        LoadSceneNow(id, pendingSceneIndex_);
    }
    for (auto& m : modules_) m->EndFrame();
    inEndPass_ = false;
    if (componentsHaveHoles_) {
        components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
        for (size_t i = 0; i < components_.size(); ++i) components_[i]->registryIndex_ = static_cast<int>(i);
        componentsHaveHoles_ = false;
    }
    SweepRoutines();
    graveyard_.clear();
}

// ---- routines -------------------------------------------------------------

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("A routine ended with an error: ") + e.what());
    } catch (...) {
        Log::Error("A routine ended with an unknown error");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

struct RoutineAccess {
    static void Fill(RoutineWait& w) {
        Engine& e = Engine::Get();
        w.frame = e.frame_;
        // Passes are counted when they begin, so a wait recorded inside an end
        // pass resumes at the next one.
        w.endPass = e.endPasses_;
        w.physicsStep = e.physicsSteps_;
    }
};

void routine_detail::SetWait(Routine::promise_type& p, WaitKind kind, double amount, uint64_t routine,
                             std::function<bool()> predicate) {
    RoutineWait& w = p.wait;
    w.kind = kind;
    w.routine = routine;
    w.predicate = std::move(predicate);
    RoutineAccess::Fill(w);
    if (kind == WaitKind::Seconds) w.until = Engine::Get().GameTime() + amount;
    if (kind == WaitKind::RealSeconds) w.until = Engine::Get().RealTime() + amount;
}

RoutineHandle Engine::StartRoutine(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    if (!owner.IsAlive() || !owner.owner_ || !owner.owner_->ActiveInHierarchy()) {
        Log::Warning("A routine could not start because \"" + (owner.owner_ ? owner.owner_->name : std::string("?")) +
                     "\" is inactive");
        h.destroy();
        return {};
    }
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextRoutineId_++;
    entry->handle = h;
    entry->owner = &owner;
    entry->ownerLife = owner.Life();
    RoutineEntry* e = entry.get();
    routines_.push_back(std::move(entry));
    e->running = true;
    h.resume();
    e->running = false;
    if (h.done()) e->done = true;
    return RoutineHandle{e->id};
}

void Engine::StopRoutine(RoutineHandle handle) {
    if (!handle) return;
    for (auto& e : routines_)
        if (e->id == handle.id) e->cancelled = true;
}

void Engine::StopRoutinesOf(const Component& owner) {
    for (auto& e : routines_)
        if (e->owner == &owner) e->cancelled = true;
}

bool Engine::IsRoutineRunning(RoutineHandle handle) const {
    for (auto& e : routines_)
        if (e->id == handle.id) return !e->cancelled && !e->done;
    return false;
}

void Engine::ResumeRoutines(int phase) {
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry* e = routines_[i].get();
        if (e->cancelled || e->done || e->running) continue;
        if (!e->ownerLife->alive) {
            e->cancelled = true;
            continue;
        }
        RoutineWait& w = e->handle.promise().wait;
        bool ready = false;
        switch (w.kind) {
            case WaitKind::None:
            case WaitKind::NextFrame: ready = phase == 5 && frame_ > w.frame; break;
            case WaitKind::Seconds: ready = phase == 5 && frame_ > w.frame && gameTime_ >= w.until - kTimeEpsilon; break;
            case WaitKind::RealSeconds:
                ready = phase == 5 && frame_ > w.frame && realTime_ >= w.until - kTimeEpsilon;
                break;
            case WaitKind::Until: ready = phase == 5 && frame_ > w.frame && (!w.predicate || w.predicate()); break;
            case WaitKind::Routine: ready = phase == 5 && !IsRoutineRunning(RoutineHandle{w.routine}); break;
            case WaitKind::EndOfFrame: ready = phase == 9 && endPasses_ > w.endPass; break;
            case WaitKind::PhysicsStep: ready = phase == 3 && physicsSteps_ > w.physicsStep; break;
        }
        if (!ready) continue;
        e->running = true;
        e->handle.resume();
        e->running = false;
        if (e->handle.done()) e->done = true;
    }
    SweepRoutines();
}

void Engine::SweepRoutines() {
    // Frames are destroyed only while not running, so a routine that ends its
    // own component finishes its current step first.
    auto it = std::remove_if(routines_.begin(), routines_.end(), [](const std::unique_ptr<RoutineEntry>& e) {
        if ((e->cancelled || e->done) && !e->running) {
            e->handle.destroy();
            return true;
        }
        return false;
    });
    routines_.erase(it, routines_.end());
}

// ---- delayed calls ----------------------------------------------------------

void Engine::Invoke(Component& target, std::string_view name, float delay, float repeat) {
    auto e = std::make_unique<InvokeEntry>();
    e->target = &target;
    e->life = target.Life();
    e->name = std::string(name);
    e->due = gameTime_ + std::max(0.0f, delay);
    e->repeat = repeat;
    invokes_.push_back(std::move(e));
}

void Engine::CancelInvoke(const Component& target, std::string_view name) {
    for (auto& e : invokes_)
        if (e->target == &target && (name.empty() || e->name == name)) e->cancelled = true;
}

bool Engine::IsInvoking(const Component& target, std::string_view name) const {
    for (auto& e : invokes_)
        if (!e->cancelled && e->life->alive && e->target == &target && (name.empty() || e->name == name)) return true;
    return false;
}

void Engine::RunInvokes() {
    size_t n = invokes_.size();
    for (size_t i = 0; i < n; ++i) {
        InvokeEntry* e = invokes_[i].get();
        if (e->cancelled) continue;
        if (!e->life->alive) {
            e->cancelled = true;
            continue;
        }
        if (gameTime_ < e->due - kTimeEpsilon) continue;
        if (e->repeat > 0.0f) {
            e->due += e->repeat;
        } else {
            e->cancelled = true;
        }
        Component* target = e->target;
        std::string name = e->name;  // the entry may be cancelled by the call
        if (!target->ReceiveMessage(name, {}))
            Log::WarningOnce("invoke:" + Types::NameOf(*target) + ":" + name,
                             "Delayed call \"" + name + "\" has no receiver on \"" + target->Name() + "\"");
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](auto& e) { return e->cancelled; }),
                   invokes_.end());
}

// ---- objects ----------------------------------------------------------------

void Engine::RegisterComponent(Component& c) {
    if (c.registryIndex_ >= 0) return;
    c.registryIndex_ = static_cast<int>(components_.size());
    components_.push_back(&c);
}

void Engine::UnregisterComponent(Component& c) {
    if (c.registryIndex_ < 0) return;
    components_[c.registryIndex_] = nullptr;
    c.registryIndex_ = -1;
    componentsHaveHoles_ = true;
}

SceneObject* Engine::CreateObject(std::string name, SceneObject* parent) {
    return Adopt(std::make_unique<SceneObject>(std::move(name)), parent);
}

SceneObject* Engine::Adopt(std::unique_ptr<SceneObject> obj, SceneObject* parent, bool activate) {
    SceneObject* raw = obj.get();
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(std::move(obj));
    } else {
        scene_->AdoptRoot(std::move(obj));
    }
    raw->transform_.InvalidateWorld();
    raw->ForEachInHierarchy([&](SceneObject& o) {
        for (auto& c : o.components_) RegisterComponent(*c);
    });
    if (activate) OnActivationChanged(*raw);
    return raw;
}

void Engine::Activate(SceneObject& obj, bool active) {
    std::vector<Ref<Component>> comps;
    comps.reserve(obj.components_.size());
    for (auto& c : obj.components_) comps.emplace_back(c.get());
    for (auto& r : comps) {
        Component* c = r.Get();
        if (!c || c->destroying_) continue;
        if (active) {
            if (!obj.activeInHierarchy_) return;  // a hook switched it off again
            if (!c->created_) {
                c->created_ = true;
                c->OnCreate();
                if (!r.Get()) continue;
            }
            if (c->enabled_ && !c->enableCalled_ && obj.activeInHierarchy_) {
                c->enableCalled_ = true;
                c->OnEnable();
                if (r.Get() && !c->started_ && !c->startQueued_) {
                    c->startQueued_ = true;
                    startQueue_.emplace_back(c);
                }
            }
        } else if (c->enableCalled_) {
            c->enableCalled_ = false;
            c->OnDisable();
            StopRoutinesOf(*c);
        }
    }
}

void Engine::OnActivationChanged(SceneObject& root) {
    root.RecomputeActive();
    // Bring every object's components in line with its current state; hooks
    // may change activation again, so the state is re-read for each object.
    std::vector<Ref<SceneObject>> all;
    root.ForEachInHierarchy([&](SceneObject& o) { all.emplace_back(&o); });
    for (auto& r : all)
        if (SceneObject* o = r.Get()) Activate(*o, o->activeInHierarchy_);
}

void Engine::OnComponentAdded(Component& c) {
    RegisterComponent(c);
    if (c.owner_->activeInHierarchy_) Activate(*c.owner_, true);
}

void Engine::OnEnabledChanged(Component& c) {
    SceneObject& o = *c.owner_;
    if (c.enabled_) {
        if (o.activeInHierarchy_) Activate(o, true);
    } else if (c.enableCalled_) {
        c.enableCalled_ = false;
        c.OnDisable();
    }
}

void Engine::Destroy(Object* target, float delay) {
    if (!target || !target->IsAlive()) return;
    destroyQueue_.push_back({Ref<Object>(target), gameTime_ + std::max(0.0f, delay)});
}

void Engine::DestroyNow(Object* target) {
    if (!target || !target->IsAlive()) return;
    if (auto* o = dynamic_cast<SceneObject*>(target)) {
        DestroyImmediately(*o);
    } else if (auto* c = dynamic_cast<Component*>(target)) {
        DestroyComponentImmediately(*c);
    }
}

void Engine::ProcessDestroyQueue() {
    // Destroy hooks may queue more removals; those due now run in this pass too.
    for (size_t guard = 0; guard < 16; ++guard) {
        std::vector<Ref<Object>> due;
        auto keep = destroyQueue_.begin();
        for (auto& p : destroyQueue_) {
            if (!p.target) continue;
            if (gameTime_ >= p.due - kTimeEpsilon) due.push_back(p.target);
            else *keep++ = p;
        }
        destroyQueue_.erase(keep, destroyQueue_.end());
        if (due.empty()) return;
        for (auto& r : due) DestroyNow(r.Get());
    }
}

void Engine::DestroyImmediately(SceneObject& obj) {
    if (obj.destroying_) return;
    if (!obj.OwningScene()) {
        Log::Warning("Cannot destroy \"" + obj.name + "\": it is a template, not a scene object");
        return;
    }
    std::vector<SceneObject*> objects;
    obj.ForEachInHierarchy([&](SceneObject& o) { objects.push_back(&o); });
    for (SceneObject* o : objects) o->destroying_ = true;
    std::vector<Component*> comps;
    for (SceneObject* o : objects)
        for (auto& c : o->components_) comps.push_back(c.get());
    for (Component* c : comps) c->destroying_ = true;
    for (Component* c : comps)
        if (c->enableCalled_) {
            c->enableCalled_ = false;
            c->OnDisable();
        }
    for (Component* c : comps) {
        StopRoutinesOf(*c);
        CancelInvoke(*c, "");
        if (c->created_) c->OnDestroy();
    }
    for (SceneObject* o : objects) o->activeInHierarchy_ = false;
    for (Component* c : comps) {
        UnregisterComponent(*c);
        c->MarkDead();
    }
    for (SceneObject* o : objects) o->MarkDead();

    std::unique_ptr<SceneObject> owned;
    if (SceneObject* p = obj.parent_) {
        auto& v = p->children_;
        auto it = std::find_if(v.begin(), v.end(), [&](auto& c) { return c.get() == &obj; });
        if (it != v.end()) {
            owned = std::move(*it);
            v.erase(it);
        }
    } else if (obj.scene_) {
        owned = obj.scene_->ReleaseRoot(&obj);
    }
    if (owned) graveyard_.push_back(std::move(owned));
}

void Engine::DestroyComponentImmediately(Component& c) {
    if (c.destroying_) return;
    c.destroying_ = true;
    if (c.enableCalled_) {
        c.enableCalled_ = false;
        c.OnDisable();
    }
    StopRoutinesOf(c);
    CancelInvoke(c, "");
    if (c.created_) c.OnDestroy();
    UnregisterComponent(c);
    c.MarkDead();
    auto& v = c.owner_->components_;
    auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == &c; });
    if (it != v.end()) {
        graveyard_.push_back(std::move(*it));
        v.erase(it);
    }
}

void Engine::DontDestroyOnLoad(SceneObject* obj) {
    if (!obj || !obj->IsAlive()) return;
    SceneObject* root = &obj->GetTransform().Root()->Owner();
    if (root->scene_ != scene_.get()) return;
    persistent_->AdoptRoot(scene_->ReleaseRoot(root));
}

namespace {
template <class F>
void ForEachObject(Scene& s, F&& f) {
    for (int i = 0; i < s.RootCount(); ++i) s.Root(i)->ForEachInHierarchy(f);
}
}  // namespace

SceneObject* Engine::Find(std::string_view path) {
    if (SceneObject* o = scene_->Find(path)) return o;
    return persistent_->Find(path);
}

SceneObject* Engine::FindWithTag(std::string_view tag) {
    SceneObject* found = nullptr;
    for (Scene* s : {scene_.get(), persistent_.get()}) {
        ForEachObject(*s, [&](SceneObject& o) {
            if (!found && o.ActiveInHierarchy() && o.CompareTag(tag)) found = &o;
        });
        if (found) break;
    }
    return found;
}

std::vector<SceneObject*> Engine::FindObjectsWithTag(std::string_view tag) {
    std::vector<SceneObject*> out;
    for (Scene* s : {scene_.get(), persistent_.get()})
        ForEachObject(*s, [&](SceneObject& o) {
            if (o.ActiveInHierarchy() && o.CompareTag(tag)) out.push_back(&o);
        });
    return out;
}

// ---- scenes -----------------------------------------------------------------

const std::vector<std::string>& Engine::BuildList() {
    if (!buildListLoaded_) {
        buildListLoaded_ = true;
        nlohmann::json j;
        std::string error;
        if (!assets_->ReadJson("scenes/build", j, error)) {
            Log::Error(error);
        } else if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
            Log::Error("assets/scenes/build.json: expected an object with a \"scenes\" array of scene ids");
        } else {
            for (auto& s : j["scenes"])
                if (s.is_string()) buildList_.push_back(s.get<std::string>());
        }
    }
    return buildList_;
}

void Engine::LoadScene(int buildIndex) {
    auto& list = BuildList();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) {
        Log::Error("No scene with build index " + std::to_string(buildIndex) + " in assets/scenes/build.json");
        return;
    }
    pendingScene_ = list[buildIndex];
    pendingSceneIndex_ = buildIndex;
    scenePending_ = true;
}

void Engine::LoadScene(std::string_view sceneId) {
    pendingScene_ = std::string(sceneId);
    pendingSceneIndex_ = -1;
    auto& list = BuildList();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == sceneId) pendingSceneIndex_ = static_cast<int>(i);
    scenePending_ = true;
}

void Engine::ReloadScene() {
    if (scene_->BuildIndex() >= 0) LoadScene(scene_->BuildIndex());
    else if (!scene_->Name().empty()) LoadScene(scene_->Name());
}

bool Engine::LoadSceneNow(int buildIndex) {
    auto& list = BuildList();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) {
        Log::Error("No scene with build index " + std::to_string(buildIndex) + " in assets/scenes/build.json");
        return false;
    }
    return LoadSceneNow(list[buildIndex], buildIndex);
}

void Engine::UnloadScene() {
    for (auto& m : modules_) m->SceneUnloading(*scene_);
    std::vector<Ref<SceneObject>> roots;
    for (auto& r : scene_->roots_) roots.emplace_back(r.get());
    for (auto& r : roots)
        if (SceneObject* o = r.Get()) DestroyImmediately(*o);
}

void Engine::ResetScene(std::string name, int buildIndex) {
    UnloadScene();
    scene_ = std::make_unique<Scene>(std::move(name), buildIndex);
    levelLoadTime_ = gameTime_;
}

bool Engine::LoadSceneNow(std::string_view sceneId, int buildIndex) {
    std::vector<std::unique_ptr<SceneObject>> roots;
    nlohmann::json settings = nlohmann::json::object();
    std::string error;
    bool ok = LoadSceneFile(*assets_, std::string(sceneId), roots, settings, error);
    if (!ok) Log::Error(error);
    ResetScene(std::string(sceneId), buildIndex);
    if (!ok) return false;
    scene_->SetSettings(settings);
    std::vector<SceneObject*> raw;
    for (auto& r : roots) raw.push_back(Adopt(std::move(r), nullptr, false));
    // Every object of the scene exists before the first creation hook runs.
    for (SceneObject* o : raw)
        if (o->IsAlive()) OnActivationChanged(*o);
    for (auto& m : modules_) m->SceneLoaded(*scene_);
    return true;
}

void Engine::AddModule(std::unique_ptr<EngineModule> m) { modules_.push_back(std::move(m)); }

// ---- clocks -------------------------------------------------------------------

float Time::DeltaTime() { return Engine::Get().DeltaTime(); }
float Time::UnscaledDeltaTime() { return Engine::Get().UnscaledDeltaTime(); }
float Time::FixedDeltaTime() { return Engine::kPhysicsStep; }
float Time::GameTime() { return static_cast<float>(Engine::Get().GameTime()); }
float Time::FixedTime() { return static_cast<float>(Engine::Get().FixedTime()); }
float Time::RealTime() { return static_cast<float>(Engine::Get().RealTime()); }
float Time::TimeSinceLevelLoad() {
    Engine& e = Engine::Get();
    return static_cast<float>(e.GameTime() - e.LevelLoadTime());
}
float Time::TimeScale() { return Engine::Get().TimeScale(); }
void Time::SetTimeScale(float s) { Engine::Get().SetTimeScale(s); }
int64_t Time::FrameCount() { return Engine::Get().FrameCount(); }
bool Time::InPhysicsTick() { return Engine::Get().InPhysicsTick(); }

// ---- free functions -------------------------------------------------------------

void Destroy(SceneObject* obj, float delay) { Engine::Get().Destroy(obj, delay); }
void Destroy(Component* c, float delay) { Engine::Get().Destroy(c, delay); }
void DestroyNow(SceneObject* obj) { Engine::Get().DestroyNow(obj); }
void DestroyNow(Component* c) { Engine::Get().DestroyNow(c); }
void DontDestroyOnLoad(SceneObject* obj) { Engine::Get().DontDestroyOnLoad(obj); }

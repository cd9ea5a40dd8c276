/*
 * Drives the frame loop and the lifecycle of scene objects, and holds the process-wide pointer to
 * the running engine. Adding, activating and enabling meet in Activate, which uses flags on the
 * component to avoid repeating a hook and queues first starts for RunStarts. Removal runs hooks,
 * unregisters, marks dead and then buries the memory. Hooks may create, destroy or switch objects
 * in the middle of a loop, so lists are copied as Refs first, flags change before their hook is
 * called, and components_ keeps null holes until EndOfFrame, where requested scene changes also
 * happen.
 */
#include "Engine.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/log/Check.h"
#include "platform/log/Log.h"
#include "platform/scene/ProcessState.h"
#include "platform/scene/Random.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/Time.h"
#include "platform/scene/Types.h"

namespace {
// Not owning: the constructor that finds it null sets it, and that same engine's destructor clears
// it.
Engine* g_engine = nullptr;
// One microsecond of slack for clock sums, which mix float frame times into doubles and can land
// just under a round value.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// The engine Get() hands out when none runs: it keeps a caller that should
// have had an engine from crashing after its failed check.
struct EngineStandIn {
    static std::unique_ptr<Engine>& Slot() {
        static std::unique_ptr<Engine> e;
        static const bool registered = ProcessState::AddReset("engine.standIn", [] { Slot().reset(); });
        (void)registered;
        return e;
    }
    static Engine& Get() {
        auto& e = Slot();
        // Plain new, because the StandIn constructor is private and std::make_unique could not
        // reach it; the friendship covers this struct alone.
        if (!e) e.reset(new Engine(Engine::StandIn{}));
        return *e;
    }
};

Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      assets_(std::make_unique<AssetStore>(options_.assetsRoot)),
      scene_(std::make_unique<Scene>("Untitled", -1)),
      persistent_(std::make_unique<Scene>("Persistent", -1)) {
    // Members are already built at this point, so an engine that fails the check still works on
    // its own. Its running_ stays false, which keeps its destructor from clearing the first
    // engine's pointer.
    if (!SANDBOX_CHECK(!g_engine, "an engine was made while another runs: destroy the first one before making the "
                                  "next; this one stays detached and Engine::Get() keeps the first"))
        return;
    g_engine = this;
    running_ = true;
    Random::InitState(options_.seed);
}

Engine::Engine(StandIn)
    : assets_(std::make_unique<AssetStore>(options_.assetsRoot)),
      scene_(std::make_unique<Scene>("Untitled", -1)),
      persistent_(std::make_unique<Scene>("Persistent", -1)) {}

Engine::~Engine() {
    // Objects first (their hooks may still talk to modules), then routines,
    // then the modules themselves.
    for (Scene* s : {scene_.get(), persistent_.get()}) {
        // Destroying a root takes it out of roots_, so the loop works on a copy. Refs are used
        // because one root's hooks may destroy another root, whose entry then reads null.
        std::vector<Ref<SceneObject>> roots;
        for (auto& root : s->roots_) roots.emplace_back(root.get());
        for (auto& r : roots)
            if (SceneObject* o = r.Get()) DestroyImmediately(*o);
    }
    // Routines go before the graveyard: locals destroyed with a suspended routine may still point
    // at components whose memory is buried there.
    scheduler_.Clear();
    destroyQueue_.ClearGraveyard();
    scene_.reset();
    persistent_.reset();
    placeholder_.reset();
    modules_.clear();
    assets_.reset();
    // Cleared last, so hooks and destructors run above can still reach this engine through Get().
    if (running_) g_engine = nullptr;
}

Engine& Engine::Get() {
    if (SANDBOX_CHECK(g_engine, "no engine is running: make an Engine before using scene objects, clocks or "
                                "routines; a stand-in engine is used meanwhile"))
        return *g_engine;
    return EngineStandIn::Get();
}

Engine* Engine::TryGet() { return g_engine; }

SceneObject& Engine::Placeholder() {
    // Made on first use and never adopted, so it is in no scene, its components are not registered
    // by Adopt, and frames do not visit it.
    if (!placeholder_) placeholder_ = std::make_unique<SceneObject>("(placeholder)");
    return *placeholder_;
}

// ---- frames ---------------------------------------------------------------

void Engine::Frame(float dt) {
    // Written as a negated comparison so that NaN, which fails every comparison, also becomes 0.
    if (!(dt >= 0.0f)) dt = 0.0f;
    dt = std::min(dt, options_.maxFrameTime);
    ++frame_;
    unscaledDt_ = dt;
    realTime_ += dt;
    // The cut to maxFrameTime comes before scaling, so it limits real time. At scale 2, a frame
    // cut to 1/3 s still adds 2/3 s of game time, about 33 physics steps.
    dt_ = dt * timeScale_;
    gameTime_ += dt_;

    for (auto& m : modules_) m->PollInput();
    // Runs before the physics and tick passes, which skip components that have not started. One
    // enabled later in this frame waits for the next RunStarts, so its OnStart still precedes its
    // first tick.
    RunStarts();

    physicsAccumulator_ += dt_;
    // Whole steps are taken and the remainder carries over. At 1/60 s a frame, the first adds
    // 0.0167 and runs no step; the second reaches 0.0333, runs one and leaves 0.0133. By the sixth
    // the sum is back to 0.02, and five steps have run. The slack lets that sixth frame step even
    // if rounding leaves the sum slightly short.
    while (physicsAccumulator_ >= kPhysicsStep - kTimeEpsilon) {
        physicsAccumulator_ -= kPhysicsStep;
        ++physicsSteps_;
        fixedTime_ += kPhysicsStep;
        // While set, DeltaTime() returns the step and GameTime() returns fixedTime_, so ticks,
        // module steps and routines resumed here read the step's clock instead of the frame's.
        inPhysicsTick_ = true;
        ForEachActiveComponent([](Component& c) { c.PhysicsTick(); });
        for (auto& m : modules_) m->PhysicsStep(kPhysicsStep);
        Resume(ResumePoint::PhysicsStep);
        inPhysicsTick_ = false;
    }

    ForEachActiveComponent([](Component& c) { c.Tick(); });
    Resume(ResumePoint::Frame);
    // Compares due times with gameTime_, the same clock Engine::Invoke adds the delay to.
    scheduler_.RunInvokes(gameTime_);
    for (auto& m : modules_) m->Animate(dt_);
    ForEachActiveComponent([](Component& c) { c.LateTick(); });
    for (auto& m : modules_) m->Render();
    EndOfFrame();
}

void Engine::RunFrames(int count, float dt) {
    for (int i = 0; i < count && !quitRequested_; ++i) Frame(dt);
}

void Engine::Advance(float seconds, float dt) {
    if (!SANDBOX_CHECK(std::isfinite(dt) && dt > 0.0f,
                       "Advance needs a frame time above 0 s (and finite): pass the frame length, e.g. 1/60"))
        return;
    if (!SANDBOX_CHECK(std::isfinite(seconds), "Advance needs a finite number of seconds: pass how long to run"))
        return;
    // The slack prevents an extra frame. From time 0, Advance(1, 0.02f) sums 50 frames to about
    // 0.99999998, because 0.02f is slightly below 0.02; that passes the end at 0.999999, so no
    // 51st frame runs. A dt above maxFrameTime is cut by Frame and takes more frames: Advance(1,
    // 1) runs three at the default limit.
    double end = realTime_ + seconds - kTimeEpsilon;
    while (realTime_ < end && !quitRequested_) {
        double before = realTime_;
        Frame(dt);
        // A frame time too small to move a clock this large would never finish.
        if (!SANDBOX_CHECK(realTime_ > before, "Advance's frame time is too small to move the clock: pass a frame "
                                               "length of a millisecond or more"))
            return;
    }
}

float Engine::DeltaTime() const { return inPhysicsTick_ ? kPhysicsStep : dt_; }

void Engine::SetTimeScale(float s) {
    // The first test catches negatives and NaN, the second infinity. Zero is accepted: Tick and
    // LateTick go on with a DeltaTime of 0, while the physics accumulator stops growing.
    if (!(s >= 0.0f) || !std::isfinite(s)) {
        Log::Warning("Refused time scale " + std::to_string(s) + ": it must be 0 or more");
        return;
    }
    // Takes effect at the next Frame, since this frame's dt_ is already computed.
    timeScale_ = s;
}

void Engine::RunStarts() {
    // The queue is moved out because OnStart may enable further components, which append to
    // startQueue_. Those wait for the next frame, and the loop here is not disturbed.
    auto queue = std::move(startQueue_);
    startQueue_.clear();
    for (auto& r : queue) {
        Component* c = r.Get();
        if (!c) continue;
        // Cleared even when the component was disabled in the meantime and is skipped below;
        // otherwise enabling it again would not put it back in the queue.
        c->startQueued_ = false;
        if (c->enableCalled_ && !c->started_) {
            // Set before the hook, so an OnStart that switches its component off and on again does
            // not queue a second start.
            c->started_ = true;
            c->OnStart();
        }
    }
}

void Engine::EndOfFrame() {
    inEndPass_ = true;
    // Counted before the routines resume, so the clock they are checked against already includes
    // this pass.
    ++endPasses_;
    Resume(ResumePoint::EndOfFrame);
    ProcessDestroyQueue();
    if (scenePending_) {
        // The request is cleared and its id copied before loading. Hooks run by the load may call
        // LoadScene, which overwrites pendingScene_; that new request then stays pending for the
        // next frame.
        scenePending_ = false;
        std::string id = pendingScene_;
        LoadSceneNow(id, pendingSceneIndex_);
    }
    for (auto& m : modules_) m->EndFrame();
    inEndPass_ = false;
    // Closing the holes moves entries, so it waits until the component passes of the frame are
    // over, and the stored indices are rewritten to match. [A, null, C] becomes [A, C], and C's
    // index goes from 2 to 1.
    if (componentsHaveHoles_) {
        components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
        for (size_t i = 0; i < components_.size(); ++i) components_[i]->registryIndex_ = static_cast<int>(i);
        componentsHaveHoles_ = false;
    }
    scheduler_.Sweep();
    // Comes last, so hooks, modules and the scene load above can still read objects destroyed
    // during this frame.
    destroyQueue_.ClearGraveyard();
}

// ---- routines and delayed calls (RoutineScheduler.cpp does the work) ---------

void Engine::Resume(ResumePoint point) {
    SchedulerClock clock;
    clock.frame = frame_;
    clock.endPasses = endPasses_;
    clock.physicsSteps = physicsSteps_;
    // Taken from the member, not from GameTime(): during a physics step the scheduler still gets
    // the frame's game time, not the step's.
    clock.gameTime = gameTime_;
    clock.realTime = realTime_;
    scheduler_.Resume(point, clock);
}

RoutineHandle Engine::StartRoutine(Component& owner, Routine routine) {
    // Release hands the coroutine over to this function, so each path from here must either pass
    // it to the scheduler or destroy it.
    Routine::Handle h = routine.Release();
    if (!h) return {};
    // Enabled() is not tested: a disabled component on an active object may start routines. The
    // null test on owner_ has to come before the tests that read through it.
    if (!owner.IsAlive() || owner.destroying_ || !owner.owner_ || !owner.owner_->ActiveInHierarchy() ||
        owner.owner_->destroying_) {
        Log::Warning("A routine could not start because \"" + (owner.owner_ ? owner.owner_->name : std::string("?")) +
                     "\" is inactive or being destroyed");
        h.destroy();
        return {};
    }
    return scheduler_.Start(owner, h);
}

void Engine::StopRoutine(RoutineHandle handle) { scheduler_.Stop(handle); }
void Engine::StopRoutinesOf(const Component& owner) { scheduler_.StopAllOf(owner); }
bool Engine::IsRoutineRunning(RoutineHandle handle) const { return scheduler_.IsRunning(handle); }

void Engine::Invoke(Component& target, std::string_view name, float delay, float repeat) {
    // Cancelling happens as destruction begins, so a call made by a destroy
    // hook would never run.
    if (!target.IsAlive() || target.destroying_) return;
    // std::max with 0 first also turns a NaN delay into 0.
    scheduler_.Invoke(target, name, gameTime_ + std::max(0.0f, delay), repeat);
}

void Engine::CancelInvoke(const Component& target, std::string_view name) { scheduler_.CancelInvoke(target, name); }

bool Engine::IsInvoking(const Component& target, std::string_view name) const {
    return scheduler_.IsInvoking(target, name);
}

// ---- objects ----------------------------------------------------------------

void Engine::RegisterComponent(Component& c) {
    // An index of -1 means not registered. The early return makes repeated registration harmless,
    // so a component has one entry at most.
    if (c.registryIndex_ >= 0) return;
    c.registryIndex_ = static_cast<int>(components_.size());
    components_.push_back(&c);
}

void Engine::UnregisterComponent(Component& c) {
    if (c.registryIndex_ < 0) return;
    // The slot is blanked, not erased, because a loop over components_ may be running further up
    // the stack and other components rely on their stored indices.
    components_[c.registryIndex_] = nullptr;
    c.registryIndex_ = -1;
    componentsHaveHoles_ = true;
}

SceneObject* Engine::CreateObject(std::string name, SceneObject* parent) {
    return Adopt(std::make_unique<SceneObject>(std::move(name)), parent);
}

SceneObject* Engine::Adopt(std::unique_ptr<SceneObject> obj, SceneObject* parent, bool activate) {
    if (!SANDBOX_CHECK(obj, "Adopt was given no object: pass the hierarchy to take in")) return nullptr;
    // A dying parent's children were counted when its destruction began; one
    // added now would outlive it in the component list.
    if (parent && !SANDBOX_CHECK(parent->IsAlive() && !parent->destroying_,
                                 "cannot add \"" + obj->name + "\" under \"" + parent->name +
                                     "\", which is being destroyed: add it elsewhere (a root, or a live parent)"))
        return nullptr;
    // Kept because obj is moved into its new owner below. On the early returns above, obj still
    // owns the hierarchy and deletes it.
    SceneObject* raw = obj.get();
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(std::move(obj));
    } else {
        scene_->AdoptRoot(std::move(obj));
    }
    // A world transform computed while the hierarchy was detached no longer holds under its new
    // parent.
    raw->transform_.InvalidateWorld();
    // The whole hierarchy is registered before activation, so the first creation hook can already
    // find the other components by type.
    raw->ForEachInHierarchy([&](SceneObject& o) {
        for (auto& c : o.components_) RegisterComponent(*c);
    });
    if (activate) OnActivationChanged(*raw);
    // Activation hooks may have destroyed the object. The pointer then leads to a buried object,
    // readable until the end of the frame, so a caller that keeps it should check IsAlive().
    return raw;
}

// Brings an object's components in line with the given state. The flags make it repeatable:
// components already in that state get no hook, so callers may run it on the whole object when a
// single component changed. When activating, a component gets OnCreate and OnEnable before the
// next one is looked at.
void Engine::Activate(SceneObject& obj, bool active) {
    std::vector<Ref<Component>> comps;
    comps.reserve(obj.components_.size());
    // Hooks may add or remove components, which would break a loop over components_ itself. One
    // added by a hook is activated through OnComponentAdded.
    for (auto& c : obj.components_) comps.emplace_back(c.get());
    for (auto& r : comps) {
        Component* c = r.Get();
        if (!c || c->destroying_) continue;
        if (active) {
            if (!obj.activeInHierarchy_) return;  // a hook switched it off again
            // Does not depend on enabled_: a disabled component on an active object is still
            // created, and gets OnEnable when it is enabled later.
            if (!c->created_) {
                c->created_ = true;
                c->OnCreate();
                if (!r.Get()) continue;
            }
            // Tested again because OnCreate may have disabled the component or switched its object
            // off.
            if (c->enabled_ && !c->enableCalled_ && obj.activeInHierarchy_) {
                c->enableCalled_ = true;
                c->OnEnable();
                // OnEnable may have destroyed the component. startQueued_ keeps it from being
                // queued twice when it is switched off and on before the next RunStarts.
                if (r.Get() && !c->started_ && !c->startQueued_) {
                    c->startQueued_ = true;
                    startQueue_.emplace_back(c);
                }
            }
        } else {
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                c->OnDisable();
            }
            // Routines end with their object's activity, also those of a
            // component that was only disabled (it kept them until now).
            StopRoutinesOf(*c);
        }
    }
}

void Engine::OnActivationChanged(SceneObject& root) {
    // Flags are settled for the whole hierarchy before any hook runs, so a hook that looks at a
    // related object sees its new state.
    root.RecomputeActive();
    // Bring every object's components in line with its current state; hooks
    // may change activation again, so the state is re-read for each object.
    std::vector<Ref<SceneObject>> all;
    root.ForEachInHierarchy([&](SceneObject& o) { all.emplace_back(&o); });
    for (auto& r : all)
        if (SceneObject* o = r.Get()) Activate(*o, o->activeInHierarchy_);
}

void Engine::OnComponentAdded(Component& c) {
    // Registered even on an inactive object, so searches that include inactive ones find it;
    // OnCreate then waits for activation.
    RegisterComponent(c);
    if (c.owner_->activeInHierarchy_) Activate(*c.owner_, true);
}

void Engine::OnEnabledChanged(Component& c) {
    SceneObject& o = *c.owner_;
    if (c.enabled_) {
        // Runs over the whole object, but components that are already created and enabled are
        // passed over.
        if (o.activeInHierarchy_) Activate(o, true);
    } else if (c.enableCalled_) {
        // Routines are left running here; they stop when the object goes inactive or the component
        // is destroyed.
        c.enableCalled_ = false;
        c.OnDisable();
    }
}

void Engine::Destroy(Object* target, float delay) {
    if (!target || !target->IsAlive()) return;
    // With no delay the due time is the current game time, so this frame's removal pass takes it.
    // Called at 2.0 s with a delay of 0.5, it is due at 2.5 s and waits longer if the time scale
    // is lowered.
    destroyQueue_.Add(*target, gameTime_ + std::max(0.0f, delay));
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
        std::vector<Ref<Object>> due = destroyQueue_.TakeDue(gameTime_);
        if (due.empty()) return;
        // If a parent and its child are both due, the parent's removal kills the child, whose Ref
        // then reads null and is ignored by DestroyNow.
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
    // Marked before any hook runs: nested destroy calls on these objects return at once, and
    // adding children under them is refused.
    for (SceneObject* o : objects) o->destroying_ = true;
    // A component already being destroyed on its own (its hook destroyed the
    // object) finishes on that path; its hooks must not run twice.
    std::vector<Component*> comps;
    for (SceneObject* o : objects)
        for (auto& c : o->components_)
            if (!c->destroying_) comps.push_back(c.get());
    for (Component* c : comps) c->destroying_ = true;
    // Every collected component is disabled before the first OnDestroy, so a destroy hook does not
    // meet a sibling that still counts as enabled.
    for (Component* c : comps)
        if (c->enableCalled_) {
            c->enableCalled_ = false;
            c->OnDisable();
        }
    for (Component* c : comps) {
        // destroying_ is already set, so OnDestroy cannot start a routine or delayed call after
        // this clean-up.
        StopRoutinesOf(*c);
        CancelInvoke(*c, "");
        if (c->created_) c->OnDestroy();
    }
    // Left until the hooks are done, so they still see the object's activity as it was.
    for (SceneObject* o : objects) o->activeInHierarchy_ = false;
    for (Component* c : comps) {
        UnregisterComponent(*c);
        c->MarkDead();
    }
    for (SceneObject* o : objects) o->MarkDead();

    std::unique_ptr<SceneObject> owned;
    if (SceneObject* p = obj.parent_) {
        auto& v = p->children_;
        // Looked up after the hooks, since they may have changed the parent's list. Only the top
        // object is detached; its descendants stay owned through it.
        auto it = std::find_if(v.begin(), v.end(), [&](auto& c) { return c.get() == &obj; });
        if (it != v.end()) {
            owned = std::move(*it);
            v.erase(it);
        }
    } else if (obj.scene_) {
        owned = obj.scene_->ReleaseRoot(&obj);
    }
    // The call may come from a method of one of these very objects, such as a Tick that destroys
    // its own owner, so the memory must outlast the calls still on the stack.
    if (owned) destroyQueue_.Bury(std::move(owned));
}

void Engine::DestroyComponentImmediately(Component& c) {
    if (c.destroying_) return;
    // Set first, so a hook that destroys this component again returns at once, and one that
    // destroys the whole object leaves this component to finish here.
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
    // The owner can be read even if a hook destroyed it, because it is buried and not yet freed.
    auto& v = c.owner_->components_;
    auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == &c; });
    if (it != v.end()) {
        std::unique_ptr<Object> dead = std::move(*it);
        v.erase(it);
        destroyQueue_.Bury(std::move(dead));
    }
}

void Engine::DontDestroyOnLoad(SceneObject* obj) {
    if (!obj || !obj->IsAlive()) return;
    // The whole tree moves: calling this on a child also keeps its ancestors and siblings.
    SceneObject* root = &obj->GetTransform().Root()->Owner();
    // Also leaves out a hierarchy that is in no scene, such as a template.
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
            // The walk over a hierarchy cannot be stopped early, so later matches are ignored once
            // one is found.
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
        // Set before reading, so a missing or malformed file is reported once and not read again
        // at each call.
        buildListLoaded_ = true;
        nlohmann::json j;
        std::string error;
        if (!assets_->ReadJson("scenes/build", j, error)) {
            Log::Error(error);
        } else if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
            Log::Error(assets_->Shown("scenes/build.json") + ": expected an object with a \"scenes\" array of scene ids");
        } else {
            // Entries that are not strings are skipped and take no index: in ["a", 5, "b"], "b"
            // has index 1.
            for (auto& s : j["scenes"])
                if (s.is_string()) buildList_.push_back(s.get<std::string>());
        }
    }
    return buildList_;
}

void Engine::LoadScene(int buildIndex) {
    auto& list = BuildList();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) {
        Log::Error("No scene with build index " + std::to_string(buildIndex) + " in " + assets_->Shown("scenes/build.json"));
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
    // Runs to the end without a break, so an id listed twice gets its last index.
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
        Log::Error("No scene with build index " + std::to_string(buildIndex) + " in " + assets_->Shown("scenes/build.json"));
        return false;
    }
    return LoadSceneNow(list[buildIndex], buildIndex);
}

void Engine::UnloadScene() {
    // Modules are told while the objects still exist, so they can let go of what they hold on
    // them.
    for (auto& m : modules_) m->SceneUnloading(*scene_);
    std::vector<Ref<SceneObject>> roots;
    for (auto& r : scene_->roots_) roots.emplace_back(r.get());
    for (auto& r : roots)
        if (SceneObject* o = r.Get()) DestroyImmediately(*o);
}

void Engine::ResetScene(std::string name, int buildIndex) {
    UnloadScene();
    // The name is taken by value, so it may come from the old scene, which is freed here.
    scene_ = std::make_unique<Scene>(std::move(name), buildIndex);
    levelLoadTime_ = gameTime_;
}

bool Engine::LoadSceneNow(std::string_view sceneId, int buildIndex) {
    std::vector<std::unique_ptr<SceneObject>> roots;
    nlohmann::json settings = nlohmann::json::object();
    std::string error;
    // The file is read into detached roots before the old scene is touched. A failed load still
    // empties the active scene, and any roots read so far are deleted without hooks.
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

void Engine::AddModule(std::unique_ptr<EngineModule> m) {
    if (!SANDBOX_CHECK(m, "AddModule was given no module: pass the module to plug in")) return;
    modules_.push_back(std::move(m));
}

// ---- clocks -------------------------------------------------------------------

float Time::DeltaTime() { return Engine::Get().DeltaTime(); }
float Time::UnscaledDeltaTime() { return Engine::Get().UnscaledDeltaTime(); }
// A constant, so unlike its neighbours it needs no running engine.
float Time::FixedDeltaTime() { return Engine::kPhysicsStep; }
float Time::GameTime() { return static_cast<float>(Engine::Get().GameTime()); }
float Time::FixedTime() { return static_cast<float>(Engine::Get().FixedTime()); }
float Time::RealTime() { return static_cast<float>(Engine::Get().RealTime()); }
float Time::TimeSinceLevelLoad() {
    Engine& e = Engine::Get();
    // Subtracted as doubles and narrowed afterwards. At 100000 s a float moves in steps of about
    // 0.008 s, which would make short times since a load jump.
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

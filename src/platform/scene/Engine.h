#pragma once
// The engine: owns the active scene, the persistent root, the clocks, the
// routine scheduler (RoutineScheduler.h), the destroy queue (DestroyQueue.h),
// the asset store and the plugged-in modules, and runs frames in this order:
//   1 input  2 start hooks  3 physics steps (PhysicsTick, module step,
//   routines awaiting the step)  4 Tick  5 routines and delayed calls
//   6 animation  7 LateTick  8 render  9 end of frame (routines awaiting the
//   end of the frame, removal of destroyed objects, a requested scene load).
// A headless engine runs the same frame with a given frame time. There is one
// engine at a time; game code reaches it through Engine::Get().
//
// Units: times are seconds (float for frame times, double for clocks);
// "game time" is scaled by the time scale, "real time" is not.
// Ownership: the engine owns every scene object, component and module it is
// given; callers get raw pointers that stay valid until the object is
// destroyed and keep Ref<T> across frames.
// Errors: a programming error (a call that cannot be right whatever the
// content, such as a frame time of zero for Advance) fails a SANDBOX_CHECK,
// which logs the file and line, and the call returns the safe value named in
// its comment. Bad content (a scene file, the build list) logs an error that
// names the file and returns the failure value named in its comment.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/scene/Assets.h"
#include "platform/scene/DestroyQueue.h"
#include "platform/scene/EngineModule.h"
#include "platform/scene/Routine.h"
#include "platform/scene/RoutineScheduler.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"

struct EngineOptions {
    // Content folder; asset ids are paths under it without extension.
    std::filesystem::path assetsRoot = "assets";
    // Seed of the process-wide random generator (Random), set when the
    // engine becomes the running one.
    uint32_t seed = 12345;
    // Largest frame time, in seconds, the clocks take from one frame (a stall
    // does not run hundreds of physics steps at once).
    float maxFrameTime = 1.0f / 3.0f;
};

class Engine {
public:
    // Becomes the running engine. A second engine while one runs fails a
    // check and stays a detached engine: it works, but Get() keeps returning
    // the first and it does not reseed the random generator.
    explicit Engine(EngineOptions options = {});
    // Destroys every object (their destroy hooks run), then the routines,
    // then the modules; Get() has no engine afterwards.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The running engine. With none running, a check fails and a stand-in
    // engine is returned (an empty scene whose frames never run), so the
    // caller does not crash; ResetProcessState() discards it.
    static Engine& Get();
    // The running engine, or null; never fails.
    static Engine* TryGet();

    // ---- frames -------------------------------------------------------
    // One frame that advances real time by `dt` seconds and game time by
    // dt x time scale. A negative or NaN dt runs a frame with no time; dt
    // above maxFrameTime is cut to it.
    void Frame(float dt);
    // `count` frames of `dt` (none when count <= 0), fewer when a quit is
    // requested.
    void RunFrames(int count, float dt = 1.0f / 60.0f);
    // Runs frames of `dt` until `seconds` of real time have passed (none when
    // seconds <= 0) or a quit is requested. A dt that is not finite and
    // positive, or a seconds that is not finite, fails a check and runs no
    // frame; a dt too small to move the clock stops after the first frame.
    void Advance(float seconds, float dt = 1.0f / 60.0f);
    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    // ---- scenes -------------------------------------------------------
    // The scene new objects go into; always present (an empty "Untitled"
    // scene before any load).
    Scene& ActiveScene() { return *scene_; }
    // Roots that survive scene changes (DontDestroyOnLoad).
    Scene& PersistentRoot() { return *persistent_; }
    // The scene list (assets/scenes/build.json): asset ids by build index.
    // Read once; a missing or malformed file logs an error and the list is empty.
    const std::vector<std::string>& BuildList();
    // Requests a scene change at the end of this frame; a later request in
    // the same frame replaces an earlier one. An index outside the build list
    // logs an error and requests nothing. A scene id outside the list loads
    // with build index -1.
    void LoadScene(int buildIndex);
    void LoadScene(std::string_view sceneId);
    // Requests the active scene again (by build index, else by name).
    void ReloadScene();
    // Loads at once (start-up, tests); the old scene's objects are destroyed
    // first. False, with the error logged, when the file cannot be loaded or
    // the index is outside the build list; the active scene is then empty.
    bool LoadSceneNow(int buildIndex);
    bool LoadSceneNow(std::string_view sceneId, int buildIndex = -1);
    // Replaces the active scene by an empty one; the old scene's objects are
    // destroyed (their hooks run).
    void ResetScene(std::string name = "Untitled", int buildIndex = -1);

    // ---- objects ------------------------------------------------------
    // A new active object at the root of the active scene (or under a live
    // parent). Null, after a failed check, when the parent is dead or being
    // destroyed.
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    // Takes a detached hierarchy into the active scene (under `parent` when
    // given) and, unless told otherwise, activates it (its hooks run). Null,
    // after a failed check, for a null object or a parent that is dead or
    // being destroyed; the hierarchy is then deleted without hooks.
    SceneObject* Adopt(std::unique_ptr<SceneObject> obj, SceneObject* parent = nullptr, bool activate = true);
    // Queues the removal of an object (with its children) or a component for
    // the end of the frame in which `delay` game seconds have passed
    // (negative counts as 0). Null or dead targets are ignored.
    void Destroy(Object* target, float delay = 0.0f);
    // Destroys at once: disable hooks, then destroy hooks, then the target's
    // references read null. Its memory lasts until the end of the frame.
    // Null, dead or already dying targets are ignored; a template prototype
    // (no scene) is refused with a warning.
    void DestroyNow(Object* target);
    // Moves the object's root to the persistent root; null, dead, or already
    // persistent objects are ignored.
    void DontDestroyOnLoad(SceneObject* obj);
    // A root by name or a path from a root ("ScreenHUD/InfoHUD"), active or not,
    // in the active scene then the persistent root; null when absent.
    SceneObject* Find(std::string_view path);
    // First / every active object with the tag (scene, then persistent root).
    SceneObject* FindWithTag(std::string_view tag);
    std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag);
    // First / every component of type T, in creation order; null / empty when none.
    template <class T> T* FindObjectOfType(bool includeInactive = false);
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false);
    // Every live component (scene and persistent root), in creation order;
    // entries may be null while a frame runs.
    const std::vector<Component*>& Components() const { return components_; }
    // Calls f on every enabled, started component of an active object;
    // components added while it runs are not visited.
    template <class F> void ForEachActiveComponent(F&& f);

    // ---- clocks -------------------------------------------------------
    // Scaled frame time of this frame; the physics step inside a physics tick.
    float DeltaTime() const;
    float UnscaledDeltaTime() const { return unscaledDt_; }
    static constexpr float kPhysicsStep = 0.02f;
    // Game seconds since the engine started (the step's time inside a physics tick).
    double GameTime() const { return inPhysicsTick_ ? fixedTime_ : gameTime_; }
    double FixedTime() const { return fixedTime_; }
    // Real time advances by the frame times passed to Frame(): stepped in
    // headless runs, measured by the window loop.
    double RealTime() const { return realTime_; }
    double LevelLoadTime() const { return levelLoadTime_; }
    float TimeScale() const { return timeScale_; }
    // 0 stops game time and physics; a negative or non-finite scale is
    // refused with a warning and the scale stays.
    void SetTimeScale(float s);
    int64_t FrameCount() const { return frame_; }
    int64_t PhysicsStepCount() const { return physicsSteps_; }
    int64_t EndPassCount() const { return endPasses_; }
    bool InPhysicsTick() const { return inPhysicsTick_; }

    // ---- routines, delayed calls --------------------------------------
    // Each call on one owner costs the same however many owners there are.
    // Runs the routine to its first wait and returns its handle. On a dead,
    // dying or inactive owner it logs a warning and returns an empty handle
    // (the routine is discarded unrun).
    RoutineHandle StartRoutine(Component& owner, Routine routine);
    // Ends one routine / every routine of the owner; it does not resume again.
    // Empty, unknown or ended handles are ignored.
    void StopRoutine(RoutineHandle h);
    void StopRoutinesOf(const Component& owner);
    // True until the routine returns or is stopped (or its owner ends).
    bool IsRoutineRunning(RoutineHandle h) const;
    // Calls target.ReceiveMessage(name) after `delay` game seconds (negative
    // counts as 0), then every `repeat` seconds when repeat > 0. Ignored on a
    // dead or dying target.
    void Invoke(Component& target, std::string_view name, float delay, float repeat);
    void CancelInvoke(const Component& target, std::string_view name);  // "" cancels all
    bool IsInvoking(const Component& target, std::string_view name) const;  // "" asks about any

    // ---- services -----------------------------------------------------
    AssetStore& Assets() { return *assets_; }
    // Plugs a module into the frame; modules run in the order added. A null
    // module fails a check and is ignored.
    void AddModule(std::unique_ptr<EngineModule> m);
    // The first module of type M, or null.
    template <class M> M* Module() const {
        for (auto& m : modules_)
            if (auto* t = dynamic_cast<M*>(m.get())) return t;
        return nullptr;
    }
    // A detached object in no scene, for calls that must return an object
    // after a failed check; whatever is done to it has no effect on the game.
    SceneObject& Placeholder();

    // ---- internal, for SceneObject and Component ------------------------
    void OnActivationChanged(SceneObject& root);
    void OnComponentAdded(Component& c);
    void OnEnabledChanged(Component& c);

private:
    struct StandIn {};
    Engine(StandIn);
    friend struct EngineStandIn;

    void RunStarts();
    void EndOfFrame();
    void ProcessDestroyQueue();
    void DestroyImmediately(SceneObject& obj);
    void DestroyComponentImmediately(Component& c);
    void Activate(SceneObject& obj, bool active);
    void RegisterComponent(Component& c);
    void UnregisterComponent(Component& c);
    void UnloadScene();
    void Resume(ResumePoint point);

    EngineOptions options_;
    bool running_ = false;  // the engine Get() returns
    std::unique_ptr<AssetStore> assets_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<Scene> persistent_;
    std::vector<std::unique_ptr<EngineModule>> modules_;
    std::vector<Component*> components_;
    bool componentsHaveHoles_ = false;
    std::vector<Ref<Component>> startQueue_;
    DestroyQueue destroyQueue_;
    RoutineScheduler scheduler_;
    std::unique_ptr<SceneObject> placeholder_;
    std::vector<std::string> buildList_;
    bool buildListLoaded_ = false;

    // A requested scene change, done at the end of the frame.
    std::string pendingScene_;
    int pendingSceneIndex_ = -1;
    bool scenePending_ = false;

    double gameTime_ = 0, fixedTime_ = 0, realTime_ = 0, levelLoadTime_ = 0;
    double physicsAccumulator_ = 0;
    float dt_ = 0, unscaledDt_ = 0, timeScale_ = 1;
    int64_t frame_ = 0, physicsSteps_ = 0, endPasses_ = 0;
    bool inPhysicsTick_ = false, inEndPass_ = false;
    bool quitRequested_ = false;
};

template <class T>
T* Engine::FindObjectOfType(bool includeInactive) {
    for (Component* c : components_)
        if (c && (includeInactive || c->Owner().ActiveInHierarchy()))
            if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (Component* c : components_)
        if (c && (includeInactive || c->Owner().ActiveInHierarchy()))
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
}

template <class F>
void Engine::ForEachActiveComponent(F&& f) {
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c && c->IsActiveAndEnabled() && c->Started()) f(*c);
    }
}

#pragma once
// The engine: owns the active scene, the persistent root, the clocks, the
// routine scheduler, the asset store and the plugged-in modules, and runs
// frames in this order:
//   1 input  2 start hooks  3 physics steps (PhysicsTick, module step,
//   routines awaiting the step)  4 Tick  5 routines and delayed calls
//   6 animation  7 LateTick  8 render  9 end of frame (routines awaiting the
//   end of the frame, removal of destroyed objects, a requested scene load).
// A headless engine runs the same frame with a given frame time. There is one
// engine at a time; game code reaches it through Engine::Get().
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/scene/Assets.h"
#include "platform/scene/EngineModule.h"
#include "platform/scene/Routine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"

struct EngineOptions {
    std::filesystem::path assetsRoot = "assets";
    uint32_t seed = 12345;
    // Largest frame time the clocks take from one frame (a stall does not
    // run hundreds of physics steps at once).
    float maxFrameTime = 1.0f / 3.0f;
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Get();
    static Engine* TryGet();

    // ---- frames -------------------------------------------------------
    // One frame that advances real time by `dt` seconds (game time by dt x scale).
    void Frame(float dt);
    void RunFrames(int count, float dt = 1.0f / 60.0f);
    // Runs frames of `dt` until `seconds` of real time have passed.
    void Advance(float seconds, float dt = 1.0f / 60.0f);
    void RequestQuit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    // ---- scenes -------------------------------------------------------
    Scene& ActiveScene() { return *scene_; }
    Scene& PersistentRoot() { return *persistent_; }
    // The scene list (assets/scenes/build.json): asset ids by build index.
    const std::vector<std::string>& BuildList();
    // Requests a scene change at the end of this frame.
    void LoadScene(int buildIndex);
    void LoadScene(std::string_view sceneId);
    void ReloadScene();
    // Loads at once (start-up, tests). False, with the error logged, when the
    // file cannot be loaded; the active scene is then empty.
    bool LoadSceneNow(int buildIndex);
    bool LoadSceneNow(std::string_view sceneId, int buildIndex = -1);
    // Replaces the active scene by an empty one.
    void ResetScene(std::string name = "Untitled", int buildIndex = -1);

    // ---- objects ------------------------------------------------------
    // A new active object at the root of the active scene (or under a parent).
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    // Takes a detached hierarchy into the active scene (under `parent` when
    // given) and, unless told otherwise, activates it (its hooks run).
    SceneObject* Adopt(std::unique_ptr<SceneObject> obj, SceneObject* parent = nullptr, bool activate = true);
    void Destroy(Object* target, float delay = 0.0f);
    void DestroyNow(Object* target);
    void DontDestroyOnLoad(SceneObject* obj);
    // A root by name or a path from a root ("ScreenHUD/InfoHUD"), active or not,
    // in the active scene then the persistent root.
    SceneObject* Find(std::string_view path);
    // First / every active object with the tag.
    SceneObject* FindWithTag(std::string_view tag);
    std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag);
    template <class T> T* FindObjectOfType(bool includeInactive = false);
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false);
    // Every live component (scene and persistent root), in creation order;
    // entries may be null while a frame runs.
    const std::vector<Component*>& Components() const { return components_; }
    // Calls f on every enabled, started component of an active object.
    template <class F> void ForEachActiveComponent(F&& f);

    // ---- clocks -------------------------------------------------------
    float DeltaTime() const;
    float UnscaledDeltaTime() const { return unscaledDt_; }
    static constexpr float kPhysicsStep = 0.02f;
    double GameTime() const { return inPhysicsTick_ ? fixedTime_ : gameTime_; }
    double FixedTime() const { return fixedTime_; }
    double RealTime() const { return realTime_; }
    double LevelLoadTime() const { return levelLoadTime_; }
    float TimeScale() const { return timeScale_; }
    void SetTimeScale(float s);
    int64_t FrameCount() const { return frame_; }
    int64_t PhysicsStepCount() const { return physicsSteps_; }
    int64_t EndPassCount() const { return endPasses_; }
    bool InPhysicsTick() const { return inPhysicsTick_; }
    // Real time advances by the frame times passed to Frame(): stepped in
    // headless runs, measured by the window loop.

    // ---- routines, delayed calls --------------------------------------
    RoutineHandle StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineHandle h);
    void StopRoutinesOf(const Component& owner);
    bool IsRoutineRunning(RoutineHandle h) const;
    void Invoke(Component& target, std::string_view name, float delay, float repeat);
    void CancelInvoke(const Component& target, std::string_view name);  // "" cancels all
    bool IsInvoking(const Component& target, std::string_view name) const;

    // ---- services -----------------------------------------------------
    AssetStore& Assets() { return *assets_; }
    void AddModule(std::unique_ptr<EngineModule> m);
    template <class M> M* Module() const {
        for (auto& m : modules_)
            if (auto* t = dynamic_cast<M*>(m.get())) return t;
        return nullptr;
    }

    // ---- internal, for SceneObject and Component ------------------------
    void OnActivationChanged(SceneObject& root);
    void OnComponentAdded(Component& c);
    void OnEnabledChanged(Component& c);
    struct RoutineEntry;
    struct InvokeEntry;

private:
    void ResumeRoutines(int phase);
    void RunInvokes();
    void RunStarts();
    void EndOfFrame();
    void ProcessDestroyQueue();
    void DestroyImmediately(SceneObject& obj);
    void DestroyComponentImmediately(Component& c);
    void Activate(SceneObject& obj, bool active);
    void RegisterComponent(Component& c);
    void UnregisterComponent(Component& c);
    void UnloadScene();
    void SweepRoutines();

    EngineOptions options_;
    std::unique_ptr<AssetStore> assets_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<Scene> persistent_;
    std::vector<std::unique_ptr<EngineModule>> modules_;
    std::vector<Component*> components_;
    bool componentsHaveHoles_ = false;
    std::vector<Ref<Component>> startQueue_;
    struct PendingDestroy {
        Ref<Object> target;
        double due;
    };
    std::vector<PendingDestroy> destroyQueue_;
    std::vector<std::unique_ptr<Object>> graveyard_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<std::unique_ptr<InvokeEntry>> invokes_;
    uint64_t nextRoutineId_ = 1;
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
    friend struct RoutineAccess;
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

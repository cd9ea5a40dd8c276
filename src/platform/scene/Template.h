#pragma once
// A template: a loaded, inactive prototype hierarchy from which copies are
// made. Its root's local pose is the stored pose of copies made without one.
#include <functional>
#include <memory>

#include "platform/math/Math.h"
#include "platform/scene/Asset.h"

class SceneObject;
class Transform;
class Component;

class Template final : public Asset {
public:
    Template();
    explicit Template(std::unique_ptr<SceneObject> root);
    ~Template() override;
    SceneObject& Root() const { return *root_; }

    // Content-authoring steps run on every template once it has loaded
    // (fields read, references resolved), in the order added; they may add
    // or remove components of the prototype.
    using LoadStep = std::function<void(Template&)>;
    static void AddLoadStep(LoadStep step);
    void OnLoaded() override;

private:
    friend class SceneLoader;
    std::unique_ptr<SceneObject> root_;
};

// Copies. A copy has every authored field (those in VisitFields) of every
// component of the original; everything else starts at its constructor's
// value. References to objects and components inside the copied hierarchy
// point to their counterparts in the copy; references outside it stay as
// they are. Routines, delayed calls and subscriptions are not copied. The
// copy is created active if the original's root is active-self, and its
// hooks run before Instantiate returns.
//
// At the template's stored pose, at the scene root:
SceneObject* Instantiate(const Template* t);
// At the stored local pose under `parent`:
SceneObject* Instantiate(const Template* t, Transform* parent);
// At a world pose, optionally under a parent:
SceneObject* Instantiate(const Template* t, Vector3 position, Quaternion rotation, Transform* parent = nullptr);
// Copies of live objects (or template roots) work the same way.
SceneObject* Instantiate(const SceneObject* original);
SceneObject* Instantiate(const SceneObject* original, Transform* parent);
SceneObject* Instantiate(const SceneObject* original, Vector3 position, Quaternion rotation,
                         Transform* parent = nullptr);

// Removal. Destroy takes effect at the end of the frame (or after `delay`
// seconds of game time); DestroyNow runs the hooks at once. Destroying a
// component removes only it. Null or already destroyed targets are ignored.
void Destroy(SceneObject* obj, float delay = 0.0f);
void Destroy(Component* c, float delay = 0.0f);
void DestroyNow(SceneObject* obj);
void DestroyNow(Component* c);
// Moves a root object to the persistent root so it survives scene changes.
void DontDestroyOnLoad(SceneObject* obj);

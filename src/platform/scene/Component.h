#pragma once
// Base of everything attached to a scene object. The engine calls the hooks
// in the frame order of the design guide:
//   OnCreate   once, when the object is first active in the hierarchy
//   OnEnable   each time the component becomes enabled on an active object
//   OnStart    once, at the start of the first frame after it was enabled
//   PhysicsTick / Tick / LateTick   every physics step / frame, while enabled and started
//   OnDisable  when it stops being enabled or its object goes inactive
//   OnDestroy  once, when it is destroyed (only if OnCreate ran)
// The lifecycle and tick hooks are protected: only the engine calls them, so
// calling one by hand does not compile (a subclass may still chain to its
// base's). The event hooks (collisions, triggers, the immediate-mode pass,
// root motion, the pose pass) stay public for the modules that deliver them.
//
// Two tiers of errors:
//   - A programming error (Owner() of a component that was never added,
//     touching a dead Ref, adding to an object that is being destroyed,
//     using the engine when none runs) fails a SANDBOX_CHECK: it logs the
//     file, the line and what to do, in every build, and the call returns a
//     safe value (a placeholder object, null, an empty handle) that the
//     function's comment names.
//   - Bad content (an unknown type name, a field with a bad value) logs a
//     warning or error naming the file and path, and carries on with a safe
//     value.
// Hooks of a dying object (its OnDisable and OnDestroy while it is being
// destroyed) may read it and talk to other objects, but adding components or
// children to it is refused (a check fails and null is returned).
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/scene/Fields.h"
#include "platform/scene/Message.h"
#include "platform/scene/Object.h"
#include "platform/scene/Routine.h"

class SceneObject;
class Transform;
class Collision;
class Collider;
class Gui;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    // The object this component is attached to. For a component that was
    // never added, a check fails and the engine's placeholder object is
    // returned.
    SceneObject& Owner() const;
    Transform& GetTransform() const;
    const std::string& Name() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object active in the hierarchy.
    bool IsActiveAndEnabled() const { return enableCalled_; }
    bool Started() const { return started_; }

    // Lookups on the owner, its children or its ancestors; each includes the
    // owner itself. Inactive children are skipped unless includeInactive.
    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    template <class T> std::vector<T*> GetComponentsInParent() const;
    bool CompareTag(std::string_view tag) const;

    // Named messages (see SceneObject); forwarded to the owner.
    void SendMessage(std::string_view name, const MessageArg& arg = {}) const;
    void SendMessageUpwards(std::string_view name, const MessageArg& arg = {}) const;

    // Receives a named message or delayed call. Return true when the name is
    // one this class handles; chain to the base class otherwise.
    virtual bool ReceiveMessage(std::string_view name, const MessageArg& arg);

    // Delayed self-calls by operation name, in game time. They end with the component.
    void Invoke(std::string_view name, float delay);
    void InvokeRepeating(std::string_view name, float delay, float repeatRate);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;
    bool IsInvoking() const;

    // Timed routines owned by this component. Starting on an inactive object
    // logs a warning and returns an empty handle.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Authored fields, for loading, cloning and inspection.
    virtual void VisitFields(FieldVisitor&) {}

    // Event hooks, called by the modules that deliver the events.
    virtual void OnGui(Gui&) {}
    virtual void OnCollisionBegin(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionEnd(const Collision&) {}
    virtual void OnTriggerBegin(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerEnd(Collider&) {}
    virtual void OnRootMotion() {}
    virtual void OnPosePass(int /*layer*/) {}

    // The collision and trigger hooks this component's class overrides, so
    // the physics world calls only those. Known from the class when the
    // component is made by AddComponent<T> or the type registry; a component
    // made any other way hears every hook.
    enum ContactHook : uint8_t {
        kCollisionBeginHook = 1 << 0,
        kCollisionStayHook = 1 << 1,
        kCollisionEndHook = 1 << 2,
        kTriggerBeginHook = 1 << 3,
        kTriggerStayHook = 1 << 4,
        kTriggerEndHook = 1 << 5,
        kAllContactHooks = (1 << 6) - 1,
    };
    uint8_t ContactHooks() const { return contactHooks_; }
    template <class T> static constexpr uint8_t ContactHooksOf();

protected:
    // Lifecycle and tick hooks, called only by the engine.
    virtual void OnCreate() {}
    virtual void OnStart() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void Tick() {}
    virtual void PhysicsTick() {}
    virtual void LateTick() {}

private:
    friend class SceneObject;
    friend class Types;
    friend class Engine;
    friend class ObjectCloner;
    friend class SceneLoader;
    friend struct SceneBuilder;
    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enableCalled_ = false;
    bool destroying_ = false;
    bool startQueued_ = false;
    int registryIndex_ = -1;
    uint8_t contactHooks_ = kAllContactHooks;
};

// A hook counts as overridden unless the name, looked up in T, still finds
// Component's own public declaration: an override declared private or
// protected cannot be named from here, which also counts as overridden.
template <class T>
constexpr uint8_t Component::ContactHooksOf() {
    uint8_t hooks = 0;
#define SANDBOX_CONTACT_HOOK(name, Arg, bit)                                                          \
    if constexpr (requires { &T::name; }) {                                                           \
        if constexpr (!std::is_same_v<decltype(&T::name), void (Component::*)(Arg)>) hooks |= (bit); \
    } else {                                                                                          \
        hooks |= (bit);                                                                               \
    }
    SANDBOX_CONTACT_HOOK(OnCollisionBegin, const Collision&, kCollisionBeginHook)
    SANDBOX_CONTACT_HOOK(OnCollisionStay, const Collision&, kCollisionStayHook)
    SANDBOX_CONTACT_HOOK(OnCollisionEnd, const Collision&, kCollisionEndHook)
    SANDBOX_CONTACT_HOOK(OnTriggerBegin, Collider&, kTriggerBeginHook)
    SANDBOX_CONTACT_HOOK(OnTriggerStay, Collider&, kTriggerStayHook)
    SANDBOX_CONTACT_HOOK(OnTriggerEnd, Collider&, kTriggerEndHook)
#undef SANDBOX_CONTACT_HOOK
    return hooks;
}

#include "platform/scene/SceneObject.h"

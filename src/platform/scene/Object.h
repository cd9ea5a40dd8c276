#pragma once
// Base of everything that lives in a scene (objects and components) and the
// weak handle game code keeps to them.
#include <memory>
#include <type_traits>

#include "platform/log/Check.h"

// Shared between an object and every handle to it; `alive` drops to false
// the moment the object is destroyed, before its memory goes.
struct ObjectLife {
    bool alive = true;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Unique among live objects; never reused within a run (a process, or
    // what follows a ResetProcessState() made while no engine runs).
    int InstanceId() const { return id_; }
    bool IsAlive() const { return life_->alive; }
    const std::shared_ptr<ObjectLife>& Life() const { return life_; }

protected:
    // Called by the engine when the object is destroyed (hooks have run).
    void MarkDead() { life_->alive = false; }
    friend class Engine;

private:
    std::shared_ptr<ObjectLife> life_;
    int id_;
};

// A weak handle to a scene object or component. It reads as null once its
// target is destroyed, so a destroyed NPC is never mistaken for a live one.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { Reset(p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) {
        Reset(o.Get());
    }

    T* Get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
    // Reaching through an empty or dead handle is a programming error: a
    // check fails before the null is used, so the log says what happened
    // ahead of the crash. Test the handle first (if (ref) ...) where the
    // target may be gone.
    T* operator->() const {
        T* p = Get();
        SANDBOX_CHECK(p, "a Ref was used after its target was destroyed (or was never set): test it with if (ref) "
                         "first, or clear it when the target goes");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }
    // Same target (both dead or empty count as equal).
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

    void Reset(T* p = nullptr) {
        ptr_ = p;
        if (p) {
            life_ = static_cast<const Object*>(p)->Life();
        } else {
            life_.reset();
        }
    }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<ObjectLife> life_;
};

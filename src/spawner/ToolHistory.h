#pragma once
// Where the spawner and its tools report each step the player takes, for
// whoever keeps a history of them (the undo history, a library above this
// one, installs itself as the listener). With no listener the reports cost a
// null test. While Muted() is above 0 (the history replaying a step through
// these same operations) nothing is reported.
class Freeze;
class ObjectData;
class SceneObject;

class ToolHistory {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        // A copy of `entry` was spawned; `tookCount` when one of its saved uses was taken.
        virtual void Spawned(SceneObject& obj, ObjectData& entry, bool tookCount) = 0;
        // The remover is about to take `obj` out of the scene.
        virtual void Removing(SceneObject& obj) = 0;
        // The freeze tool has just toggled `f` (its isFreeze is the new state).
        virtual void Toggled(Freeze& f) = 0;
        // Every registered Freeze is about to be thawed (Freeze::Freezes as it is now).
        virtual void UnfreezingAll() = 0;
    };

    static void SetListener(Listener* l) { listener_ = l; }
    static Listener* GetListener() { return listener_; }

    static void Spawned(SceneObject& obj, ObjectData& entry, bool tookCount) {
        if (listener_ && muted_ == 0) listener_->Spawned(obj, entry, tookCount);
    }
    static void Removing(SceneObject& obj) {
        if (listener_ && muted_ == 0) listener_->Removing(obj);
    }
    static void Toggled(Freeze& f) {
        if (listener_ && muted_ == 0) listener_->Toggled(f);
    }
    static void UnfreezingAll() {
        if (listener_ && muted_ == 0) listener_->UnfreezingAll();
    }

    // Scope in which the spawner's and tools' operations are not reported.
    struct Mute {
        Mute() { ++muted_; }
        ~Mute() { --muted_; }
        Mute(const Mute&) = delete;
        Mute& operator=(const Mute&) = delete;
    };
    static int Muted() { return muted_; }

private:
    static inline Listener* listener_ = nullptr;
    static inline int muted_ = 0;
};

#pragma once
// The history of the player's steps with the spawner and its tools, for
// undo and redo: every spawn, removal, freeze or thaw, unfreeze-all and
// drag. It listens to the spawner's reports (ToolHistory) once Install()ed.
//
// Undo puts the world back as it was before the step, redo as it was after:
//  - a spawn: undo takes the copy away and gives a saved use back when the
//    spawn took one; redo makes the copy again (taking the use again, and
//    doing nothing when the entry has no use left);
//  - a removal: undo brings the object back as it was (its template, pose,
//    group, frozen state and health), redo takes it away again;
//  - a freeze or thaw, and unfreeze-all: undo and redo set each object's
//    frozen state back or forth (with the icy look);
//  - a drag: undo puts the carried object (every body of it) back where it
//    was picked up, at rest; redo where it was let go.
// An object that the world has destroyed since (exploded, killed, lost)
// makes its part of a step do nothing. At most Capacity() steps are kept
// (the oldest go first); a new step clears what could be redone.
//
// Steps replayed here run the spawner's own operations muted, so they are
// not recorded again.
#include <cstddef>
#include <deque>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "spawner/ToolHistory.h"

class Freeze;
class ObjectData;
class SceneObject;
class Template;

class UndoHistory final : public ToolHistory::Listener {
public:
    static constexpr size_t kDefaultCapacity = 100;

    // The one history of the run.
    static UndoHistory& Get();

    // Starts (or stops) listening to the spawner's reports.
    void Install();
    void Uninstall();
    bool Installed() const { return ToolHistory::GetListener() == this; }

    // What a kept object was, enough to make it again.
    struct Snapshot {
        const Template* tpl = nullptr;  // null: it cannot be made again
        ObjectData* entry = nullptr;    // the catalogue entry it came from, when known
        Vector3 position;
        Quaternion rotation = Quaternion::identity();
        int group = -1;  // -1: in no group
        bool hasFreeze = false, frozen = false;
        float health = std::numeric_limits<float>::quiet_NaN();  // NaN: no health kept
    };
    // The pose of one body's object (or the root) of a dragged object.
    struct Pose {
        Ref<SceneObject> object;
        Vector3 position;
        Quaternion rotation;
    };

    // ---- undo and redo ----
    // Each returns false when there was nothing to undo (redo).
    bool Undo();
    bool Redo();
    size_t UndoCount() const { return undo_.size(); }
    size_t RedoCount() const { return redo_.size(); }
    // The kind of the step Undo (Redo) would take next: "spawn", "remove",
    // "freeze", "unfreezeAll", "drag", or "" when there is none.
    std::string NextUndo() const;
    std::string NextRedo() const;
    size_t Capacity() const { return capacity_; }
    void SetCapacity(size_t steps);  // at least 1
    // Forgets every step (a new level).
    void Clear();

    // Reports made between BeginGroup and EndGroup form one step (nested
    // groups join the outer one); an empty group makes no step.
    void BeginGroup();
    void EndGroup();

    // ---- reports ----
    void Spawned(SceneObject& obj, ObjectData& entry, bool tookCount) override;
    void Removing(SceneObject& obj) override;
    void Toggled(Freeze& f) override;
    void UnfreezingAll() override;
    // The drag tool: `before` as the object was picked up, `after` as it was let go.
    void Dragged(std::vector<Pose> before, std::vector<Pose> after);

    // The poses of `root` and every body object under it, as a drag keeps them.
    static std::vector<Pose> PosesOf(SceneObject& root);
    Snapshot Capture(SceneObject& obj) const;
    // Makes a snapshot again; null when it has no template.
    SceneObject* Restore(const Snapshot& s);

private:
    enum class Kind { spawn, remove, freeze, unfreezeAll, drag };
    struct Item {
        Kind kind = Kind::spawn;
        Ref<SceneObject> obj;  // the object as it is now (null while taken away)
        Snapshot snap;
        bool tookCount = false;
        Ref<Freeze> freeze;
        bool frozenAfter = false;  // freeze: the state the step left; unfreezeAll: was frozen before
        std::vector<Pose> before, after;
        bool gone = false;  // the world destroyed it: this part does nothing from now on
    };
    struct Step {
        std::vector<Item> items;
    };

    void Push(Item item);
    void Apply(Item& item, bool undo);
    static void SetPoses(const std::vector<Pose>& poses);
    void GiveCountBack(ObjectData& entry);
    bool TakeCount(ObjectData& entry);
    void Remember(SceneObject& obj, ObjectData* entry);
    ObjectData* EntryOf(const SceneObject& obj) const;
    static const char* KindName(Kind k);

    std::deque<Step> undo_;
    std::vector<Step> redo_;
    size_t capacity_ = kDefaultCapacity;
    int groupDepth_ = 0;
    Step open_;
    // Which catalogue entry made which live object.
    struct Origin {
        Ref<SceneObject> obj;
        ObjectData* entry = nullptr;
    };
    std::unordered_map<int, Origin> origins_;
    size_t pruneAt_ = 256;
};

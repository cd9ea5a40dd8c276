/*
 * Keeps two stacks of steps, undo_ and redo_, and replays them against the live scene. Reports
 * arrive through the listener set by Install, become Items in Push, and form a step of their own
 * or join open_ while a group is being collected. Undo and Redo move a whole step from one stack
 * to the other and run Apply on its items, which takes objects away, makes them again from a
 * Snapshot, or sets frozen state and poses. origins_ ties live objects to catalogue entries, so
 * that Capture can find the template a later Restore needs.
 */
#include "UndoHistory.h"

#include <algorithm>
#include <cmath>

#include "ai/EnemyHealth.h"
#include "ai/GroupIdentity.h"
#include "ai/GroupManager.h"
#include "health/BreakableHealth.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/scene/ProcessState.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "spawner/Freeze.h"
#include "spawner/ObjectData.h"
#include "spawner/ObjectSpawner.h"

UndoHistory& UndoHistory::Get() {
    static UndoHistory history;
    // Tests start each case with an empty history that listens to no one.
    static const bool reset = ProcessState::AddReset("sandboxtools.undo", [] {
        history.Clear();
        history.Uninstall();
        history.SetCapacity(kDefaultCapacity);
    });
    (void)reset;
    return history;
}

void UndoHistory::Install() { ToolHistory::SetListener(this); }

void UndoHistory::Uninstall() {
    if (Installed()) ToolHistory::SetListener(nullptr);
}

// Zero is raised to 1. Shrinking drops the oldest steps at once, so going from 100 to 3 with five
// steps kept loses the first two; redo_ is left as it is.
void UndoHistory::SetCapacity(size_t steps) {
    capacity_ = std::max<size_t>(1, steps);
    while (undo_.size() > capacity_) undo_.pop_front();
}

// Resetting the depth also abandons a group still being collected: its later EndGroup finds depth
// 0 and does nothing.
void UndoHistory::Clear() {
    undo_.clear();
    redo_.clear();
    open_ = {};
    groupDepth_ = 0;
    origins_.clear();
}

const char* UndoHistory::KindName(Kind k) {
    switch (k) {
        case Kind::spawn: return "spawn";
        case Kind::remove: return "remove";
        case Kind::freeze: return "freeze";
        case Kind::unfreezeAll: return "unfreezeAll";
        case Kind::drag: return "drag";
    }
    return "";
}

std::string UndoHistory::NextUndo() const {
    return undo_.empty() || undo_.back().items.empty() ? "" : KindName(undo_.back().items.front().kind);
}

std::string UndoHistory::NextRedo() const {
    return redo_.empty() || redo_.back().items.empty() ? "" : KindName(redo_.back().items.front().kind);
}

// ---- recording ----------------------------------------------------------------------

void UndoHistory::BeginGroup() { ++groupDepth_; }

// An EndGroup without a BeginGroup is ignored. With two nested groups the depth goes 2, 1, 0, and
// the step is stored only at 0, so one Undo covers both.
void UndoHistory::EndGroup() {
    if (groupDepth_ == 0) return;
    if (--groupDepth_ > 0 || open_.items.empty()) return;
    undo_.push_back(std::move(open_));
    open_ = {};
    while (undo_.size() > capacity_) undo_.pop_front();
}

// redo_ is cleared even for an item that goes into an open group, since the world has already
// moved away from what those steps expect.
void UndoHistory::Push(Item item) {
    redo_.clear();
    if (groupDepth_ > 0) {
        open_.items.push_back(std::move(item));
        return;
    }
    Step s;
    s.items.push_back(std::move(item));
    undo_.push_back(std::move(s));
    while (undo_.size() > capacity_) undo_.pop_front();
}

void UndoHistory::Remember(SceneObject& obj, ObjectData* entry) {
    if (!entry) return;
    // Entries of objects that are gone are swept only when the map reaches pruneAt_, which keeps
    // the usual call cheap. The next sweep waits for twice the survivors and at least 256: 200
    // left gives 400, 100 left gives 256.
    if (origins_.size() >= pruneAt_) {
        std::erase_if(origins_, [](const auto& kv) { return !kv.second.obj; });
        pruneAt_ = std::max<size_t>(256, origins_.size() * 2);
    }
    origins_[obj.InstanceId()] = Origin{Ref<SceneObject>(&obj), entry};
}

ObjectData* UndoHistory::EntryOf(const SceneObject& obj) const {
    auto it = origins_.find(obj.InstanceId());
    // The reference must still lead to this very object, so a leftover entry under the same id is
    // not believed.
    if (it != origins_.end() && it->second.obj.Get() == &obj) return it->second.entry;
    // Copies placed some other way (the level, a script) are known by the
    // name of their template's root.
    if (ObjectSpawner* s = ObjectSpawner::Instance)
        for (ObjectData* e : s->AllEntries())
            if (e && e->Prefab && e->Prefab->Root().name == obj.name) return e;
    return nullptr;
}

// Only the entry is stored now; pose, group, health and frozen state are captured when Undo takes
// the copy away, so Redo brings it back as it was then.
void UndoHistory::Spawned(SceneObject& obj, ObjectData& entry, bool tookCount) {
    Remember(obj, &entry);
    Item it;
    it.kind = Kind::spawn;
    it.obj = &obj;
    it.tookCount = tookCount;
    it.snap.entry = &entry;
    Push(std::move(it));
}

// Has to run while the object still stands, as everything needed to rebuild it is read here. obj
// stays null in the item until Undo has restored it.
void UndoHistory::Removing(SceneObject& obj) {
    Snapshot s = Capture(obj);
    if (!s.tpl) return;  // nothing to make it again from
    Item it;
    it.kind = Kind::remove;
    it.snap = s;
    Push(std::move(it));
}

void UndoHistory::Toggled(Freeze& f) {
    Item it;
    it.kind = Kind::freeze;
    it.freeze = &f;
    it.frozenAfter = f.isFreeze;
    Push(std::move(it));
}

// Reads isFreeze before the thaw, so that undo can tell the objects that were frozen from those
// that were not. The group makes one step of them all, or none when no live Freeze is found.
void UndoHistory::UnfreezingAll() {
    BeginGroup();
    for (Ref<Freeze>& f : Freeze::Freezes)
        if (Freeze* live = f.Get(); live && !live->Owner().IsDestroying()) {
            Item it;
            it.kind = Kind::unfreezeAll;
            it.freeze = live;
            it.frozenAfter = live->isFreeze;
            Push(std::move(it));
        }
    EndGroup();
}

void UndoHistory::Dragged(std::vector<Pose> before, std::vector<Pose> after) {
    if (before.empty()) return;
    Item it;
    it.kind = Kind::drag;
    it.obj = before.front().object;
    it.before = std::move(before);
    it.after = std::move(after);
    Push(std::move(it));
}

// ---- snapshots --------------------------------------------------------------------------

UndoHistory::Snapshot UndoHistory::Capture(SceneObject& obj) const {
    Snapshot s;
    s.entry = EntryOf(obj);
    s.tpl = s.entry ? s.entry->Prefab.Get() : nullptr;
    s.position = obj.GetTransform().Position();
    s.rotation = obj.GetTransform().Rotation();
    if (auto* g = obj.GetComponent<GroupIdentity>()) s.group = g->ID;
    if (auto* f = obj.GetComponent<Freeze>()) {
        s.hasFreeze = true;
        s.frozen = f->isFreeze;
    }
    // A dead enemy's health is not kept; it stays NaN unless a BreakableHealth supplies one, and
    // Restore then leaves the new copy's own health alone.
    if (auto* h = obj.GetComponent<EnemyAI::EnemyHealth>(); h && !h->dead) s.health = h->health;
    else if (auto* b = obj.GetComponent<BreakableHealth>()) s.health = b->health;
    return s;
}

SceneObject* UndoHistory::Restore(const Snapshot& s) {
    if (!s.tpl) return nullptr;
    SceneObject* obj = Instantiate(s.tpl, s.position, s.rotation);
    if (!obj) return nullptr;
    // The copy is a different object from the one remembered before, so it is registered at once;
    // a later Capture then finds its entry without going by name.
    Remember(*obj, s.entry);
    if (s.group >= 0 && GroupManager::Instance) GroupManager::Instance->AddToGroup(s.group, obj);
    if (!std::isnan(s.health)) {
        if (auto* h = obj->GetComponent<EnemyAI::EnemyHealth>()) {
            h->health = s.health;
            h->UpdateHealthBar();
        } else if (auto* b = obj->GetComponent<BreakableHealth>()) {
            b->health = s.health;
        }
    }
    if (s.hasFreeze) {
        auto* f = obj->AddComponent<Freeze>();
        f->Initialize();
        if (s.frozen) f->FreezeObject(true);
    }
    return obj;
}

std::vector<UndoHistory::Pose> UndoHistory::PosesOf(SceneObject& root) {
    std::vector<Pose> poses;
    poses.push_back({Ref<SceneObject>(&root), root.GetTransform().Position(), root.GetTransform().Rotation()});
    for (PhysicsBody* b : root.GetComponentsInChildren<PhysicsBody>(true))
        if (&b->Owner() != &root)
            poses.push_back({Ref<SceneObject>(&b->Owner()), b->GetTransform().Position(), b->GetTransform().Rotation()});
    return poses;
}

void UndoHistory::SetPoses(const std::vector<Pose>& poses) {
    // The root first: its children follow it, then each body is put where it was.
    for (const Pose& p : poses) {
        SceneObject* o = p.object.Get();
        if (!o) continue;
        o->GetTransform().SetPositionAndRotation(p.position, p.rotation);
        if (auto* b = o->GetComponent<PhysicsBody>()) {
            // Speed left from before the move would carry the body off again from the restored
            // pose.
            b->SetVelocity(Vector3::zero());
            b->SetAngularVelocity(Vector3::zero());
        }
    }
}

// ---- saved uses -------------------------------------------------------------------------

void UndoHistory::GiveCountBack(ObjectData& entry) {
    ObjectSpawner* s = ObjectSpawner::Instance;
    if (!s) return;
    if (!s->currentSave.purchasedList) s->currentSave.purchasedList.emplace();
    auto& list = *s->currentSave.purchasedList;
    auto it = std::find_if(list.begin(), list.end(), [&](const SaveObjectJSON& r) { return r.name == entry.Name; });
    if (it != list.end()) ++it->count;
    else list.push_back({entry.Name, 1});
    s->SaveData();
    s->UpdateObjectInMenu();
}

// The count is checked first, so when this returns false no use has been spent.
bool UndoHistory::TakeCount(ObjectData& entry) {
    ObjectSpawner* s = ObjectSpawner::Instance;
    if (!s || s->currentSave.GetPurchaseByName(entry.Name).count <= 0) return false;
    s->DecreaseObjectCount(entry.Name, false);
    return true;
}

// ---- replay -----------------------------------------------------------------------------

namespace {
bool Alive(const Ref<SceneObject>& r) { return r && !r->IsDestroying(); }
}  // namespace

void UndoHistory::Apply(Item& it, bool undo) {
    if (it.gone) return;
    ToolHistory::Mute mute;
    switch (it.kind) {
        case Kind::spawn:
        case Kind::remove: {
            // A spawn undone is a removal done, and the other way round.
            bool takeAway = (it.kind == Kind::spawn) == undo;
            // Undoing a spawn gives true == true and redoing a removal false == false, both taking
            // away; the two mixed cases restore.
            if (takeAway) {
                if (!Alive(it.obj)) {
                    it.gone = true;
                    return;
                }
                // Capture replaces the whole snapshot, so the known entry is held aside and put
                // back, with its template, if the fresh lookup finds none. Capturing anew lets the
                // next Restore use the object's latest pose and state.
                ObjectData* entry = it.snap.entry;
                it.snap = Capture(*it.obj);
                if (!it.snap.entry) it.snap.entry = entry;
                if (!it.snap.tpl && entry) it.snap.tpl = entry->Prefab.Get();
                Destroy(it.obj.Get());
                it.obj = nullptr;
                if (it.kind == Kind::spawn && it.tookCount && it.snap.entry) GiveCountBack(*it.snap.entry);
            } else {
                if (it.kind == Kind::spawn && it.tookCount && it.snap.entry && !TakeCount(*it.snap.entry))
                    return;  // no use left to spend on it again
                it.obj = Restore(it.snap);
            }
            return;
        }
        case Kind::freeze: {
            Freeze* f = it.freeze.Get();
            if (!f || f->Owner().IsDestroying()) {
                it.gone = true;
                return;
            }
            bool want = undo ? !it.frozenAfter : it.frozenAfter;
            // FreezeOrUnfreeze is given no target state, so it is called only when the state
            // differs.
            if (f->isFreeze != want) f->FreezeOrUnfreeze(true);
            return;
        }
        case Kind::unfreezeAll: {
            Freeze* f = it.freeze.Get();
            if (!f || f->Owner().IsDestroying()) {
                it.gone = true;
                return;
            }
            if (undo) {
                if (it.frozenAfter && !f->isFreeze) f->FreezeObject(true);
            } else {
                f->UnfreezeObject(true);
            }
            return;
        }
        case Kind::drag: {
            if (!Alive(it.obj)) {
                it.gone = true;
                return;
            }
            SetPoses(undo ? it.before : it.after);
            return;
        }
    }
}

// The step goes to redo_ even when its items found nothing to act on, and the result is still
// true.
bool UndoHistory::Undo() {
    if (undo_.empty()) return false;
    Step s = std::move(undo_.back());
    undo_.pop_back();
    // Later parts first, as they were done last.
    for (auto i = s.items.rbegin(); i != s.items.rend(); ++i) Apply(*i, true);
    redo_.push_back(std::move(s));
    return true;
}

bool UndoHistory::Redo() {
    if (redo_.empty()) return false;
    Step s = std::move(redo_.back());
    redo_.pop_back();
    for (Item& i : s.items) Apply(i, false);
    undo_.push_back(std::move(s));
    while (undo_.size() > capacity_) undo_.pop_front();
    return true;
}

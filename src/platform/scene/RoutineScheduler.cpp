/*
 * Runs coroutines across frames and calls methods by name after a delay. An awaitable stores its
 * condition in the coroutine's promise through SetWait, and Resume later compares it with the
 * clock it is given. Game code run from here may call back in, so stopping and cancelling just set
 * marks, and removal is left to Sweep and the end of RunInvokes. The vectors own the entries and
 * fix the running order, while byId_ and byOwner_ index them by raw pointer.
 */
#include "RoutineScheduler.h"

#include <algorithm>

#include "platform/log/Check.h"
#include "platform/log/Log.h"
#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Types.h"

namespace {
// Slack for rounding between float delays and double clocks: Seconds(0.1f) begun at 0 is due at
// about 0.1000000015, which a clock of 0.1 would miss, costing one more frame.
constexpr double kTimeEpsilon = 1e-6;

// Fills the gap with the last element, which changes the order. The per-owner lists can bear that,
// as routines_ and invokes_ decide the running order.
template <class T>
void EraseOne(std::vector<T*>& v, T* p) {
    auto it = std::find(v.begin(), v.end(), p);
    if (it == v.end()) return;
    *it = v.back();
    v.pop_back();
}
}  // namespace

// The owner's id and life flag are kept here because the entry can outlast the owner. A cancelled
// or done entry keeps its coroutine frame until Sweep or Clear.
struct RoutineScheduler::RoutineEntry {
    uint64_t id = 0;
    Routine::Handle handle;
    int ownerId = 0;
    std::shared_ptr<ObjectLife> ownerLife;
    bool running = false;
    bool cancelled = false;
    bool done = false;
};

// target is a raw pointer, so life must be tested before it is used; targetId lets Unindex find
// the owner's record without touching the target.
struct RoutineScheduler::InvokeEntry {
    Component* target = nullptr;
    int targetId = 0;
    std::shared_ptr<ObjectLife> life;
    std::string name;
    double due = 0;
    float repeat = -1;
    bool cancelled = false;
};

// ---- the coroutine type -------------------------------------------------------

void Routine::promise_type::unhandled_exception() {
    // Rethrowing lets the handlers see the exception's type. Once it is logged, the coroutine
    // reaches its final suspend point and the scheduler treats it as ended.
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

void routine_detail::SetWait(Routine::promise_type& p, WaitKind kind, double amount, uint64_t routine,
                             std::function<bool()> predicate) {
    RoutineWait& w = p.wait;
    w.kind = kind;
    w.routine = routine;
    w.predicate = std::move(predicate);
    Engine& e = Engine::Get();
    w.frame = e.FrameCount();
    // Passes are counted when they begin, so a wait recorded inside an end
    // pass resumes at the next one.
    w.endPass = e.EndPassCount();
    w.physicsStep = e.PhysicsStepCount();
    if (kind == WaitKind::Seconds) w.until = e.GameTime() + amount;
    if (kind == WaitKind::RealSeconds) w.until = e.RealTime() + amount;
}

// ---- routines -------------------------------------------------------------------

RoutineScheduler::RoutineScheduler() = default;
// A coroutine handle does not free its frame when it goes away, so dropping the entries alone
// would leak the frames.
RoutineScheduler::~RoutineScheduler() { Clear(); }

RoutineScheduler::OwnerEntries* RoutineScheduler::Find(int ownerId) {
    auto it = byOwner_.find(ownerId);
    return it == byOwner_.end() ? nullptr : &it->second;
}

const RoutineScheduler::OwnerEntries* RoutineScheduler::Find(int ownerId) const {
    auto it = byOwner_.find(ownerId);
    return it == byOwner_.end() ? nullptr : &it->second;
}

// The entry is indexed before the first step, so code in that step can already reach it through
// the owner, for example with StopAllOf. A routine that ends in its first step stays listed as
// done until a sweep.
RoutineHandle RoutineScheduler::Start(Component& owner, Routine::Handle h) {
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextId_++;
    entry->handle = h;
    entry->ownerId = owner.InstanceId();
    entry->ownerLife = owner.Life();
    RoutineEntry* e = entry.get();
    routines_.push_back(std::move(entry));
    byId_.emplace(e->id, e);
    byOwner_[e->ownerId].routines.push_back(e);
    RoutineHandle handle{e->id};
    e->running = true;
    h.resume();
    e->running = false;
    if (h.done()) e->done = true;
    return handle;
}

void RoutineScheduler::Stop(RoutineHandle h) {
    if (!h) return;
    auto it = byId_.find(h.id);
    // A routine stopped from within its own step still runs on to its next wait and is not resumed
    // after that.
    if (it != byId_.end()) it->second->cancelled = true;
}

void RoutineScheduler::StopAllOf(const Component& owner) {
    if (OwnerEntries* o = Find(owner.InstanceId()))
        for (RoutineEntry* e : o->routines) e->cancelled = true;
}

bool RoutineScheduler::IsRunning(RoutineHandle h) const {
    auto it = byId_.find(h.id);
    return it != byId_.end() && !it->second->cancelled && !it->second->done;
}

bool RoutineScheduler::HasRunning(const Component& owner) const {
    if (const OwnerEntries* o = Find(owner.InstanceId()))
        for (const RoutineEntry* e : o->routines)
            if (!e->cancelled && !e->done) return true;
    return false;
}

void RoutineScheduler::Resume(ResumePoint point, const SchedulerClock& clock) {
    // Routines started during the pass (they ran their first step already)
    // are left for the next one.
    size_t n = routines_.size();
    const bool frame = point == ResumePoint::Frame;
    for (size_t i = 0; i < n; ++i) {
        // The entry lives on the heap, so e stays valid when a resumed routine starts another one
        // and routines_ reallocates.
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
            case WaitKind::NextFrame: ready = frame && clock.frame > w.frame; break;
            // A wait made in frame 10 cannot end before frame 11, so even Seconds(0) gives up the
            // rest of the frame.
            case WaitKind::Seconds:
                ready = frame && clock.frame > w.frame && clock.gameTime >= w.until - kTimeEpsilon;
                break;
            case WaitKind::RealSeconds:
                ready = frame && clock.frame > w.frame && clock.realTime >= w.until - kTimeEpsilon;
                break;
            case WaitKind::Until: ready = frame && clock.frame > w.frame && (!w.predicate || w.predicate()); break;
            // There is no frame test, so a routine that ends in this pass releases a waiter
            // further down the list in the same pass. An empty or unknown handle counts as ended.
            case WaitKind::Routine: ready = frame && !IsRunning(RoutineHandle{w.routine}); break;
            case WaitKind::EndOfFrame: ready = point == ResumePoint::EndOfFrame && clock.endPasses > w.endPass; break;
            case WaitKind::PhysicsStep:
                ready = point == ResumePoint::PhysicsStep && clock.physicsSteps > w.physicsStep;
                break;
        }
        if (!ready) continue;
        e->running = true;
        e->handle.resume();
        e->running = false;
        if (e->handle.done()) e->done = true;
    }
    Sweep();
}

void RoutineScheduler::Unindex(RoutineEntry& e) {
    byId_.erase(e.id);
    auto it = byOwner_.find(e.ownerId);
    if (it == byOwner_.end()) return;
    EraseOne(it->second.routines, &e);
    if (it->second.routines.empty() && it->second.invokes.empty()) byOwner_.erase(it);
}

void RoutineScheduler::Sweep() {
    // Frames are destroyed only while not running, so a routine that ends its
    // own component finishes its current step first.
    auto it = std::remove_if(routines_.begin(), routines_.end(), [this](std::unique_ptr<RoutineEntry>& e) {
        if ((e->cancelled || e->done) && !e->running) {
            // Unindexing must come first, because remove_if may move a later entry over this one,
            // which frees it. The entries kept stay in start order.
            Unindex(*e);
            e->handle.destroy();
            return true;
        }
        return false;
    });
    routines_.erase(it, routines_.end());
}

// ---- delayed calls ----------------------------------------------------------------

void RoutineScheduler::Invoke(Component& target, std::string_view name, double due, float repeat) {
    auto e = std::make_unique<InvokeEntry>();
    e->target = &target;
    e->targetId = target.InstanceId();
    e->life = target.Life();
    e->name = std::string(name);
    e->due = due;
    e->repeat = repeat;
    byOwner_[e->targetId].invokes.push_back(e.get());
    invokes_.push_back(std::move(e));
}

void RoutineScheduler::CancelInvoke(const Component& target, std::string_view name) {
    if (OwnerEntries* o = Find(target.InstanceId()))
        for (InvokeEntry* e : o->invokes)
            if (name.empty() || e->name == name) e->cancelled = true;
}

// Tests the life flag itself, as the calls of a destroyed target are not marked until RunInvokes
// next meets them.
bool RoutineScheduler::IsInvoking(const Component& target, std::string_view name) const {
    if (const OwnerEntries* o = Find(target.InstanceId()))
        for (const InvokeEntry* e : o->invokes)
            if (!e->cancelled && e->life->alive && (name.empty() || e->name == name)) return true;
    return false;
}

void RoutineScheduler::Unindex(InvokeEntry& e) {
    auto it = byOwner_.find(e.targetId);
    if (it == byOwner_.end()) return;
    EraseOne(it->second.invokes, &e);
    if (it->second.routines.empty() && it->second.invokes.empty()) byOwner_.erase(it);
}

void RoutineScheduler::RunInvokes(double gameTime) {
    size_t n = invokes_.size();
    for (size_t i = 0; i < n; ++i) {
        InvokeEntry* e = invokes_[i].get();
        if (e->cancelled) continue;
        if (!e->life->alive) {
            e->cancelled = true;
            continue;
        }
        if (gameTime < e->due - kTimeEpsilon) continue;
        if (e->repeat > 0.0f) {
            // Counts from the due time, not from now, so lateness does not add up. With due 1.0,
            // repeat 0.5 and a game time of 2.2, this pass makes one call and sets due to 1.5;
            // later passes catch up one call at a time.
            e->due += e->repeat;
        } else {
            // Marked before the call, so the method can schedule itself again under the same name
            // as a new entry.
            e->cancelled = true;
        }
        Component* target = e->target;
        std::string name = e->name;  // the entry may be cancelled by the call
        if (!target->ReceiveMessage(name, {}))
            Log::WarningOnce("invoke:" + Types::NameOf(*target) + ":" + name,
                             "Delayed call \"" + name + "\" has no receiver on \"" + target->Name() + "\"");
    }
    auto it = std::remove_if(invokes_.begin(), invokes_.end(), [this](std::unique_ptr<InvokeEntry>& e) {
        if (!e->cancelled) return false;
        Unindex(*e);
        return true;
    });
    invokes_.erase(it, invokes_.end());
}

// Destroys frames whatever their marks, so it must not run from inside a routine's step:
// destroying a coroutine that is not suspended is undefined.
void RoutineScheduler::Clear() {
    for (auto& e : routines_)
        if (e->handle) e->handle.destroy();
    routines_.clear();
    invokes_.clear();
    byId_.clear();
    byOwner_.clear();
}

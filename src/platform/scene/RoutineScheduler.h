#pragma once
// The engine's routine scheduler and its delayed self-calls.
//
// Routines resume in the order they were started, at one of three points of
// the frame (ResumePoint). Each entry is indexed twice: by its handle id and
// by the instance id of the component that owns it, so stopping, cancelling
// and asking about one owner costs the same with ten or ten thousand others
// running. A routine that stops or starts others while it runs is safe: a
// stopped entry is only marked, and its coroutine frame is destroyed by the
// next sweep, never while it runs; routines started during a pass wait for
// the next pass of their kind.
//
// Owned by the Engine; game code reaches it through Component and Engine.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/scene/Routine.h"

class Component;
struct ObjectLife;

// The points of the frame at which waiting routines resume.
enum class ResumePoint {
    PhysicsStep,  // inside each physics step, after the module step (NextPhysicsStep)
    Frame,        // after Tick (NextFrame, Seconds, RealSeconds, WaitUntil, WaitFor)
    EndOfFrame,   // at the end of the frame, before removals (EndOfFrame)
};

// The clock values a pass compares waits against.
struct SchedulerClock {
    int64_t frame = 0;
    int64_t endPasses = 0;
    int64_t physicsSteps = 0;
    double gameTime = 0;
    double realTime = 0;
};

class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // ---- routines -------------------------------------------------------
    // Takes the coroutine and runs it up to its first wait. The owner must
    // be alive; the caller checks activation.
    RoutineHandle Start(Component& owner, Routine::Handle h);
    // Marks one routine stopped; unknown or ended handles are ignored.
    void Stop(RoutineHandle h);
    // Marks every routine of the owner stopped.
    void StopAllOf(const Component& owner);
    // True while the routine has neither ended nor been stopped.
    bool IsRunning(RoutineHandle h) const;
    // True when the owner has a routine that has neither ended nor been stopped.
    bool HasRunning(const Component& owner) const;
    // Resumes every routine whose wait is over at this point of the frame,
    // then sweeps ended and stopped ones.
    void Resume(ResumePoint point, const SchedulerClock& clock);
    // Destroys the frames of ended and stopped routines that are not running.
    void Sweep();
    size_t RoutineCount() const { return routines_.size(); }

    // ---- delayed calls --------------------------------------------------
    // `due` is the game time of the first call; `repeat` > 0 repeats.
    void Invoke(Component& target, std::string_view name, double due, float repeat);
    // "" cancels every call of the target.
    void CancelInvoke(const Component& target, std::string_view name);
    bool IsInvoking(const Component& target, std::string_view name) const;
    // Runs the calls due at `gameTime`, in the order they were made.
    void RunInvokes(double gameTime);

    // Ends everything at once (engine shutdown); no routine resumes again.
    void Clear();

    struct RoutineEntry;
    struct InvokeEntry;

private:
    struct OwnerEntries {
        std::vector<RoutineEntry*> routines;
        std::vector<InvokeEntry*> invokes;
    };
    void Unindex(RoutineEntry& e);
    void Unindex(InvokeEntry& e);
    OwnerEntries* Find(int ownerId);
    const OwnerEntries* Find(int ownerId) const;

    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<std::unique_ptr<InvokeEntry>> invokes_;
    std::unordered_map<uint64_t, RoutineEntry*> byId_;
    std::unordered_map<int, OwnerEntries> byOwner_;
    uint64_t nextId_ = 1;
};

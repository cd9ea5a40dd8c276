#pragma once
// Timed routines: C++20 coroutines that suspend across frames.
//
//   Routine Spawner::Flash() {
//       co_await Seconds(0.1f);      // game time; stands still at time scale 0
//       co_await RealSeconds(1.0f);  // wall time, unaffected by time scale
//       co_await NextFrame();
//       co_await EndOfFrame();
//       co_await NextPhysicsStep();
//   }
//
// A routine belongs to the component that started it. It runs at once up to
// its first wait, and ends when it returns, when it is stopped, when its
// component is destroyed or when its object is deactivated (not when the
// component is merely disabled).
#include <coroutine>
#include <cstdint>
#include <functional>

enum class WaitKind { None, NextFrame, Seconds, RealSeconds, EndOfFrame, PhysicsStep, Until, Routine };

struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double until = 0;         // Seconds / RealSeconds: resume at this clock value
    int64_t frame = 0;        // frame in which the routine suspended
    int64_t endPass = 0;      // EndOfFrame: the end-of-frame pass count at suspension
    int64_t physicsStep = 0;  // PhysicsStep: step count at suspension
    uint64_t routine = 0;     // Routine: id of the routine awaited
    std::function<bool()> predicate;
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();
    // Hands the coroutine over to the scheduler.
    Handle Release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

private:
    Handle h_;
};

// A handle a component may keep in a field. Empty when default-constructed or
// cleared; it stays non-empty after its routine ends until the holder clears it.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

// Awaitables. Each fills in the routine's wait and suspends it.
namespace routine_detail {
void SetWait(Routine::promise_type& p, WaitKind kind, double amount, uint64_t routine,
             std::function<bool()> predicate);
struct WaitAwaiter {
    WaitKind kind;
    double amount = 0;
    uint64_t routine = 0;
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { SetWait(h.promise(), kind, amount, routine, std::move(predicate)); }
    void await_resume() const noexcept {}
};
}  // namespace routine_detail

inline routine_detail::WaitAwaiter Seconds(float s) { return {WaitKind::Seconds, s, 0, {}}; }
inline routine_detail::WaitAwaiter RealSeconds(float s) { return {WaitKind::RealSeconds, s, 0, {}}; }
inline routine_detail::WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0, 0, {}}; }
inline routine_detail::WaitAwaiter EndOfFrame() { return {WaitKind::EndOfFrame, 0, 0, {}}; }
inline routine_detail::WaitAwaiter NextPhysicsStep() { return {WaitKind::PhysicsStep, 0, 0, {}}; }
// Resumes in the first frame tick phase in which the predicate holds.
inline routine_detail::WaitAwaiter WaitUntil(std::function<bool()> p) {
    return {WaitKind::Until, 0, 0, std::move(p)};
}
// Resumes once another routine has ended.
inline routine_detail::WaitAwaiter WaitFor(RoutineHandle h) { return {WaitKind::Routine, 0, h.id, {}}; }

#pragma once
// The one place for state that outlives an engine: process-wide settings and
// caches of the engine modules and the game (layer names, font files, the ad
// and analytics stand-ins, UI focus, the screen size, game switches), and the
// one-time installs (template load steps, scenario reporters).
//
// Each owner of such state registers, next to the state itself, how to put
// it back to its start-up value; ResetProcessState() runs every registered
// reset, so a test that starts with it sees the process as a fresh run would,
// whatever earlier tests did. Registration is lazy (when the state is first
// made), so state that was never touched needs no reset.
//
//   FontState& State() {
//       static FontState s;
//       static const bool reset = ProcessState::AddReset("ui.fonts", [] { State() = FontState(); });
//       (void)reset;
//       return s;
//   }
//
// One-time installs that are the same for every engine (a load step that
// every template gets, a reporter every scenario uses) go through
// InstallOnce: the install runs the first time its key is seen and is not
// undone by a reset, because what it installs is itself a registration.
//
// These are engine services for start-up and tests; calls from inside a
// running frame are allowed but reset state under the running game's feet.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class ProcessState {
public:
    // Registers `reset` under `key`. A key registered again keeps its first
    // reset (so lazy registration may run more than once). Returns true, to
    // initialise a function-local constant. An empty key or an empty function
    // fails a check and registers nothing (returns false).
    static bool AddReset(std::string_view key, std::function<void()> reset);
    // Runs `install` the first time `key` is seen in this process, and never
    // again; true when it ran now. An empty key fails a check and runs nothing.
    static bool InstallOnce(std::string_view key, const std::function<void()>& install);
    // True when `key` has been installed.
    static bool Installed(std::string_view key);
    // Keys of every registered reset, in registration order (for reports).
    static std::vector<std::string> ResetKeys();
};

// Puts every piece of registered process-wide state back to its start-up
// value, in the order the resets were registered, after clearing the log's
// history and its once-only warnings. Installs stay. Test fixtures call it
// before making their engine.
void ResetProcessState();

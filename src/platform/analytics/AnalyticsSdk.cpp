/*
 * Keeps logged events in memory, appends each as a JSON line to a file, and runs the dependency
 * check on worker threads. A worker never calls the caller back itself: it queues a closure, and
 * RunPendingContinuations later runs that on its own caller's thread. The app object becomes
 * visible only in that closure, so DefaultInstance returns null until a successful check has been
 * delivered. The mutex covers just the queue and the thread list.
 */
#include "AnalyticsSdk.h"

#include <fstream>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/scene/ProcessState.h"
#include "platform/store/Prefs.h"

namespace analytics {
namespace {
struct State {
    std::filesystem::path file;  // set for the run; empty: the data folder's
    // Holds the path that EventsFile returns by reference; the next call overwrites it.
    std::filesystem::path resolved;
    std::vector<LoggedEvent> events;
    std::mutex mutex;  // guards `ready` and `workers`
    std::vector<std::function<void()>> ready;
    std::vector<std::thread> workers;
    DependencyStatus simulated = DependencyStatus::Available;
    bool hasApp = false;
    App app;
    // Checks still running when the process ends are waited for, not abandoned.
    ~State() {
        for (auto& t : workers)
            if (t.joinable()) t.join();
    }
};
State& S() {
    static State s;
    // Registered once, on first use. The reset clears only the events; the file, the simulated
    // status and the app stay as they are.
    static const bool reset = ProcessState::AddReset("analytics.events", [] { S().events.clear(); });
    (void)reset;
    return s;
}
}  // namespace

const char* DependencyStatusName(DependencyStatus s) {
    switch (s) {
        case DependencyStatus::Available: return "available";
        case DependencyStatus::UnavailableDisabled: return "unavailable (disabled)";
        case DependencyStatus::UnavailableInvalid: return "unavailable (invalid)";
        case DependencyStatus::UnavailableMissing: return "unavailable (missing)";
    }
    return "unknown";
}

void Sdk::SetEventsFile(std::filesystem::path file) { S().file = std::move(file); }

const std::filesystem::path& Sdk::EventsFile() {
    // Follows the data folder, which the command line may set after start-up.
    State& s = S();
    s.resolved = s.file.empty() ? Prefs::DataFolder() / "analytics-events.jsonl" : s.file;
    return s.resolved;
}

void Sdk::SetSimulatedStatus(DependencyStatus s) { S().simulated = s; }

void Sdk::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    State& s = S();
    DependencyStatus status = s.simulated;
    // Status and folder are copied before the thread starts, so the worker does not touch settings
    // that may change meanwhile.
    std::filesystem::path folder = EventsFile().parent_path();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.workers.emplace_back([status, folder, done = std::move(done)]() mutable {
        // The one dependency the local service has: a writable events folder.
        DependencyStatus result = status;
        std::error_code ec;
        // A simulated failure is passed on as it is, without creating the folder.
        if (result == DependencyStatus::Available && !folder.empty()) {
            std::filesystem::create_directories(folder, ec);
            if (ec) result = DependencyStatus::UnavailableMissing;
        }
        std::lock_guard<std::mutex> l(S().mutex);
        S().ready.push_back([result, done = std::move(done)] {
            if (result == DependencyStatus::Available) S().hasApp = true;
            done(result);
        });
    });
}

App* Sdk::DefaultInstance() { return S().hasApp ? &S().app : nullptr; }

void Sdk::LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
    State& s = S();
    // Recorded before the file is opened, so an event whose write fails still shows up in
    // Events().
    s.events.push_back({name, parameters});
    // The ordered type keeps "event" first and parameters in the order given. A repeated parameter
    // name overwrites the earlier value in the line, while the copy in memory keeps both.
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["event"] = name;
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (auto& p : parameters) {
        if (p.isNumber) params[p.name] = p.numberValue;
        else params[p.name] = p.stringValue;
    }
    line["parameters"] = params;
    std::error_code ec;
    const auto& file = EventsFile();
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::app);
    if (!out) {
        Log::WarningOnce("analytics-file", "Could not write analytics events to " + file.string());
        return;
    }
    // Names and values may hold bytes cut mid-character; the file gets U+FFFD for them.
    out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

const std::vector<LoggedEvent>& Sdk::Events() { return S().events; }
void Sdk::ClearEvents() { S().events.clear(); }

void Sdk::RunPendingContinuations() {
    // The queue is swapped out and run without the lock, because a continuation may start another
    // check, which locks the same mutex.
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        ready.swap(S().ready);
    }
    for (auto& f : ready) f();
}

void Sdk::WaitForChecks() {
    // Joined outside the lock: a worker needs the mutex to queue its result, so holding it here
    // would deadlock. The continuations stay queued afterwards.
    std::vector<std::thread> workers;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        workers.swap(S().workers);
    }
    for (auto& t : workers) t.join();
}

}  // namespace analytics

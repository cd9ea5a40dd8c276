#pragma once
// The analytics service stand-in. Events are appended, one JSON object per
// line, to "analytics-events.jsonl" in the data folder (Prefs::DataFolder(),
// which --data sets), or to a file set for the run. The dependency check runs on a worker thread; its
// continuation is queued and run on the main thread by the next engine frame
// (or by RunPendingContinuations).
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace analytics {

// Predefined names, as the service defines them.
inline constexpr const char* kEventSelectContent = "select_content";
inline constexpr const char* kParameterAdPlatform = "ad_platform";
inline constexpr const char* kParameterAdFormat = "ad_format";
inline constexpr const char* kParameterAdSource = "ad_source";
inline constexpr const char* kParameterCurrency = "currency";
inline constexpr const char* kParameterValue = "value";

enum class DependencyStatus { Available = 0, UnavailableDisabled = 1, UnavailableInvalid = 2, UnavailableMissing = 3 };
const char* DependencyStatusName(DependencyStatus s);

struct Parameter {
    std::string name;
    std::string stringValue;
    double numberValue = 0;
    bool isNumber = false;
    static Parameter String(std::string n, std::string v) { return {std::move(n), std::move(v), 0, false}; }
    static Parameter Number(std::string n, double v) { return {std::move(n), {}, v, true}; }
};

struct LoggedEvent {
    std::string name;
    std::vector<Parameter> parameters;
};

// The service's app object; exists once the dependency check succeeded.
struct App {
    std::string name = "default";
};

class Sdk {
public:
    // Where events go; by default (or after an empty path)
    // <data folder>/analytics-events.jsonl.
    static void SetEventsFile(std::filesystem::path file);
    static const std::filesystem::path& EventsFile();
    // Starts the check; `done` runs later on the main thread with the status.
    static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
    // For tests: make the next checks report this status.
    static void SetSimulatedStatus(DependencyStatus s);
    static App* DefaultInstance();
    static void LogEvent(const std::string& name, const std::vector<Parameter>& parameters);
    // Events logged in this run, oldest first.
    static const std::vector<LoggedEvent>& Events();
    static void ClearEvents();
    // Runs queued continuations; the engine module calls it every frame.
    static void RunPendingContinuations();
    // Waits for running checks to finish (tests, shutdown).
    static void WaitForChecks();
};

}  // namespace analytics

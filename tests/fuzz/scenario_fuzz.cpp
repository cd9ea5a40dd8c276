// Fuzzes the scenario runner: the input is a scenario file, checked and run
// on a headless sandbox level as `sandbox --headless --scenario FILE` would.
// A scenario may ask for up to an hour of game time; one that asks for more
// than a few seconds in all is only checked, so the fuzzer spends its time on
// commands rather than on simulating.
#include <cstdint>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzGame.h"
#include "game/ScenarioCommands.h"
#include "game/ScenarioRunner.h"

namespace {
constexpr double kMaxRunSeconds = 5.0;

// Game time the commands ask for ("seconds" of an advance, "hold" of a button).
double AskedSeconds(const nlohmann::json& commands) {
    double total = 0;
    if (!commands.is_array()) return total;
    for (const auto& c : commands) {
        if (!c.is_object()) continue;
        for (const char* name : {"seconds", "hold"}) {
            auto it = c.find(name);
            if (it != c.end() && it->is_number()) total += it->get<double>() > 0 ? it->get<double>() : 0;
        }
    }
    return total;
}

int OneInput(const uint8_t* data, size_t size) {
    Engine& engine = *fuzz::CurrentEngine();
    // Start again from the level now and then, so spawned props do not pile up.
    static int inputs = 0;
    if (++inputs % 50 == 0) engine.LoadSceneNow("scenes/sandbox");
    ScenarioRunner runner(engine);
    RegisterScenarioCommands(runner);
    std::string text(reinterpret_cast<const char*>(data), size);
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (!parsed.is_discarded() && !(AskedSeconds(parsed) <= kMaxRunSeconds)) {
        std::string message;
        runner.Check(parsed, message);
    } else {
        auto file = fuzz::WorkFolder() / "scenario.json";
        fuzz::WriteFile(file, data, size);
        std::ostringstream out, err;
        runner.RunFile(file.string(), out, err);
    }
    Log::ClearHistory();  // an input's warnings are not needed
    return 0;
}
}  // namespace

int main(int argc, char** argv) { return fuzz::RunInGame(argc, argv, "scenes/sandbox", OneInput); }

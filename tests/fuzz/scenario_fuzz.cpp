// Fuzzes the scenario runner: the input is a scenario file, checked and run
// on a headless sandbox level as `sandbox --headless --scenario FILE` would.
#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzGame.h"
#include "game/ScenarioCommands.h"
#include "game/ScenarioRunner.h"

namespace {
int OneInput(const uint8_t* data, size_t size) {
    Engine& engine = *fuzz::CurrentEngine();
    // Start again from the level now and then, so spawned props do not pile up.
    static int inputs = 0;
    if (++inputs % 50 == 0) engine.LoadSceneNow("scenes/sandbox");
    auto file = fuzz::WorkFolder() / "scenario.json";
    fuzz::WriteFile(file, data, size);
    ScenarioRunner runner(engine);
    RegisterScenarioCommands(runner);
    std::ostringstream out, err;
    runner.RunFile(file.string(), out, err);
    Log::ClearHistory();  // an input's warnings are not needed
    return 0;
}
}  // namespace

int main(int argc, char** argv) { return fuzz::RunInGame(argc, argv, "scenes/sandbox", OneInput); }

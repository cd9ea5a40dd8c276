// --record FILE and --replay FILE: the run's inputs go into a file, or come
// back out of one, and the end-state hash is printed at the end of both.
// The platform's RunCapture does the recording and the replaying; this mode
// checks the options, reads the recording and sets the app up from it (its
// seed, start scene, screen and scenario).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/ScenarioCommands.h"
#include "game/ScenarioRunner.h"
#include "game/StartLevel.h"
#include "game/modes/RunModes.h"
#include "platform/app/RunCapture.h"

namespace run_modes {
namespace {
int Refuse(const std::string& message) {
    std::fprintf(stderr, "sandbox: %s\n", message.c_str());
    return 2;
}
}  // namespace

int PrepareRecordOrReplay(const Request& request, AppOptions& app) {
    if (request.record.empty() && request.replay.empty()) return kGoOn;
    if (!request.record.empty() && !request.replay.empty())
        return Refuse("--record and --replay cannot be given together: record a run, then replay it");
    if (!request.odds.empty() || !request.oddsWorker.empty() || request.soakSeconds >= 0)
        return Refuse("--record and --replay work with a played or scripted run, not with --odds or --soak");

    if (!request.record.empty()) {
        std::filesystem::path file = request.record;
        std::error_code ec;
        std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
        if (!std::filesystem::is_directory(folder, ec))
            return Refuse("--record " + request.record + ": the folder " + folder.string() + " does not exist");
        if (std::filesystem::is_directory(file, ec))
            return Refuse("--record " + request.record + ": that is a folder, not a file");
        std::string scenario;
        if (!request.scenario.empty()) {
            // The commands go into the recording as they were run; a file the
            // runner refuses is reported by the runner itself.
            std::ifstream in(request.scenario, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            scenario = text.str();
        }
        auto capture = RunCapture::Record(file, std::move(scenario));
        app.capture = capture;
        return kGoOn;
    }

    if (!request.scenario.empty())
        return Refuse("--replay runs the recording's own scenario: leave --scenario out");
    Recording recording;
    std::string error;
    if (!ReadRecording(request.replay, recording, error)) return Refuse("--replay " + error);
    nlohmann::json commands;
    if (!recording.scenario.empty()) {
        commands = nlohmann::json::parse(recording.scenario, nullptr, false);
        if (commands.is_discarded())
            return Refuse("--replay " + request.replay + ": its scenario is not valid JSON");
    }
    app.seed = recording.seed;
    app.scene = recording.scene;
    app.buildIndex = recording.buildIndex;
    app.width = recording.width;
    app.height = recording.height;
    if (!recording.scenario.empty()) {
        // As at the recording: a scenario that named its start scene stays there.
        if (!recording.scene.empty()) StartLevel::StayInStartScene();
        app.run = [commands](Engine& engine) {
            ScenarioRunner runner(engine);
            RegisterScenarioCommands(runner);
            return runner.Run(commands, std::cout, std::cerr);
        };
    } else {
        app.run = nullptr;
    }
    app.capture = RunCapture::Replay(std::move(recording), request.replay);
    return kGoOn;
}
}  // namespace run_modes

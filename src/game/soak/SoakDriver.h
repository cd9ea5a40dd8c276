#pragma once
// The soak run: drives the game with seeded random input at the fixed frame
// time of 1/60 s, as fast as it goes, for a stretch of wall time (or up to a
// frame), checking the scene after every frame (SoakChecks.h).
//
// Each action (SoakPlan.h) is planned from the seed and the frame it starts
// at. It goes through the player's real input where that is practical
// (injected keys, mouse buttons and motion, fingers, the stick) and through
// the scenario runner's commands otherwise (select, aim, spawn, tools, menus,
// saves, undo), so it reaches the game the way a scripted scenario does.
//
// Output: on the first violation, one line naming the seed, the frame, the
// object and what is wrong, with the actions before it and the command that
// reruns the run to that frame; at the end, the summary. With keepGoing each
// violation (the first of each object) is reported so and the run goes on.
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "game/soak/SoakPlan.h"
#include "platform/math/Math.h"

class Engine;
class ScenarioRunner;
class SceneObject;
class SoakWatch;
struct SoakViolation;

struct SoakOptions {
    uint32_t seed = 12345;
    double seconds = 60;      // wall time to run for
    int64_t frames = -1;      // stop once the engine has run this many frames (negative: no limit)
    int npcs = 0;             // NPCs kept alive in the level (0: only what the actions make)
    bool keepGoing = false;   // report each violation (the first of each object) and run on
    std::string command;      // how the run was started, for the rerun line ("sandbox --headless ...")
};

// What a run did, printed at its end.
struct SoakSummary {
    int64_t frames = 0;
    double gameSeconds = 0, wallSeconds = 0;
    std::array<int, static_cast<size_t>(SoakKind::Count)> actions{};
    int commandErrors = 0;  // commands the game refused (nothing to aim at, no such slot): not violations
    int objectsAtEnd = 0, peakObjects = 0;
    int npcsAtEnd = 0, peakNpcs = 0, npcsPlaced = 0;
    double residentStartMb = 0, residentEndMb = 0;
    int violations = 0;
    bool violation = false;
};

// Resident memory of this process in megabytes (from /proc/self/statm); 0 when unknown.
double ResidentMegabytes();

class SoakDriver {
public:
    // Adds its watch module to the engine; the engine must outlive the driver.
    SoakDriver(Engine& engine, SoakOptions options, std::ostream& out);
    ~SoakDriver();

    // Runs until the wall time is up, the frame limit is reached or a check
    // fails; prints the violation (if any) and the summary. Returns 0, or 1
    // after a violation.
    int Run();
    const SoakSummary& Summary() const { return summary_; }

private:
    using Json = nlohmann::json;
    struct Held {
        int frames = 0;
        std::function<void(int)> each;  // before every frame of the hold, with the frames left
        std::function<void()> end;
    };

    bool ShouldStop() const;
    void StepFrame();
    void Start(SoakStep step);
    void KeepNpcs();
    int LiveNpcs();
    void Report(std::ostream& out);
    void ReportViolation(std::ostream& out, const SoakViolation& v);

    // A scenario command (as a scenario file would hold it); its answer.
    Json Command(const Json& command);
    void Key(const std::string& name, bool down);
    void TapKey(const std::string& name);
    void Mouse(int button, bool down);
    void MouseTo(Vector2 window);
    // A left click in the middle of the screen: down now, up after a frame.
    void Click();
    void Hold(int frames, std::function<void()> end, std::function<void(int)> each = {});

    // Choices from the level.
    Vector3 GroundPoint(SoakRandom& r) const;
    void AimAt(SoakRandom& r, Vector3 at, float distance);
    SceneObject* RandomSpawned(SoakRandom& r);
    Vector3 PlayerPosition();

    // The actions.
    void DoSpawn(SoakRandom& r, int category, int copies);
    void DoFight(SoakRandom& r);
    void DoTool(SoakRandom& r, int tool);
    void DoDrag(SoakRandom& r);
    void DoDamage(SoakRandom& r);
    void DoSpawnMenu(SoakRandom& r);
    void DoPauseMenu(SoakRandom& r);
    void DoMove(SoakRandom& r);
    void DoAimHold(SoakRandom& r);
    void DoFire(SoakRandom& r);
    void DoPickUp(SoakRandom& r);
    void DoTouch(SoakRandom& r);
    void DoAds(SoakRandom& r);
    SceneObject* PlaceNpc(SoakRandom& r, Vector3 at, Quaternion facing, int group);

    Engine& engine_;
    SoakOptions options_;
    std::ostream& out_;
    std::unique_ptr<ScenarioRunner> runner_;
    SoakWatch* watch_ = nullptr;  // owned by the engine
    SoakSummary summary_;
    Held held_;
    Vector2 mouse_;
    std::chrono::steady_clock::time_point started_;
    double gameStart_ = 0;
    // The latest actions, for the violation report.
    std::deque<std::string> recent_;
    int64_t nextUpkeep_ = 0;
    size_t violationsShown_ = 0;
};

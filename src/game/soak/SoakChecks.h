#pragma once
// What the soak run checks after every frame: every scene object's pose is
// finite (position, rotation, scale), every physics body's velocities are
// finite, and nothing has gone below the level.
//
// "Below the level" has two sides. The level's static colliders give its
// floor (the bottom of the lowest one) and its footprint; a body more than
// kFloorMargin under that floor with static scenery straight above it has
// sunk through the floor (it never comes back, and it falls until the kill
// height takes it). A body thrown over the walls falls outside the footprint
// and is the game's to remove at the kill height, which is fine; a falling
// (dynamic) body still in the scene more than kFloorMargin under the kill
// height at the end of a frame was not removed, which is not. What the kill
// height leaves alone by design is no violation there: an object without a
// body (a camera by a fallen character), a kinematic one (the spawner's
// see-through preview hanging down the aim of a camera flown out of the
// level).
//
// Units: metres. Errors: none; an empty scene has nothing to check.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/math/Bounds.h"
#include "platform/scene/EngineModule.h"

class Engine;
class SceneObject;

struct SoakViolation {
    int64_t frame = 0;
    std::string object;  // path from its root, "Rifleman/Hips/Spine"
    int id = 0;
    std::string what;  // "position is not finite (nan, 1.2, 3)"
};

// How far the level reaches, measured from its static colliders.
struct LevelExtent {
    bool known = false;
    Bounds statics;           // every static collider of the level
    float killHeight = -50;   // the physics settings' kill height, when there are any
    bool hasKillHeight = false;
};

class SoakChecks {
public:
    static constexpr float kFloorMargin = 1.0f;

    // Reads the level's static colliders and kill height from the running scene.
    static LevelExtent MeasureLevel(Engine& engine);

    // Checks the active scene and the persistent root against `level`; the
    // first problem found (on an object whose id is not in `skip`), or
    // nothing. Also counts what it saw.
    std::optional<SoakViolation> Check(Engine& engine, const LevelExtent& level, const std::set<int>* skip = nullptr);
    // Objects (every object of every hierarchy) seen by the last Check.
    int Objects() const { return objects_; }

private:
    std::optional<SoakViolation> CheckObject(SceneObject& o, const LevelExtent& level, const std::set<int>* skip);
    int objects_ = 0;
};

// The checks as an engine module: after every frame (whoever runs it: the
// soak's own loop, a scenario command, a level restart) it checks the scene,
// keeps the violations (the first one of each object, at most
// kMaxViolations) and the peak object count, and asks the engine to stop
// once a frame limit is reached.
class SoakWatch final : public EngineModule {
public:
    const char* ModuleName() const override { return "SoakWatch"; }
    void EndFrame() override;
    void SceneLoaded(Scene&) override { level_.known = false; }

    // Frames after which the engine is asked to quit; negative for none.
    void SetFrameLimit(int64_t frames) { frameLimit_ = frames; }
    bool LimitReached() const { return limitReached_; }
    static constexpr size_t kMaxViolations = 1000;
    // The first violation, or nothing.
    std::optional<SoakViolation> Violation() const {
        return violations_.empty() ? std::nullopt : std::optional<SoakViolation>(violations_.front());
    }
    const std::vector<SoakViolation>& Violations() const { return violations_; }
    int Objects() const { return checks_.Objects(); }
    int PeakObjects() const { return peak_; }
    const LevelExtent& Level() const { return level_; }

private:
    SoakChecks checks_;
    LevelExtent level_;
    std::vector<SoakViolation> violations_;
    std::set<int> reported_;  // objects with a violation already kept
    int peak_ = 0;
    int64_t frameLimit_ = -1;
    bool limitReached_ = false;
};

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
// and is the game's to remove at the kill height, which is fine; anything
// still in the scene more than kFloorMargin under the kill height at the end
// of a frame was not removed, which is not.
//
// Units: metres. Errors: none; an empty scene has nothing to check.
#include <cstdint>
#include <optional>
#include <string>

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
    // first problem found, or nothing. Also counts what it saw.
    std::optional<SoakViolation> Check(Engine& engine, const LevelExtent& level);
    // Objects (every object of every hierarchy) seen by the last Check.
    int Objects() const { return objects_; }

private:
    std::optional<SoakViolation> CheckObject(SceneObject& o, const LevelExtent& level);
    int objects_ = 0;
};

// The checks as an engine module: after every frame (whoever runs it: the
// soak's own loop, a scenario command, a level restart) it checks the scene,
// keeps the first violation and the peak object count, and asks the engine
// to stop once a frame limit is reached.
class SoakWatch final : public EngineModule {
public:
    const char* ModuleName() const override { return "SoakWatch"; }
    void EndFrame() override;
    void SceneLoaded(Scene&) override { level_.known = false; }

    // Frames after which the engine is asked to quit; negative for none.
    void SetFrameLimit(int64_t frames) { frameLimit_ = frames; }
    bool LimitReached() const { return limitReached_; }
    const std::optional<SoakViolation>& Violation() const { return violation_; }
    int Objects() const { return checks_.Objects(); }
    int PeakObjects() const { return peak_; }
    const LevelExtent& Level() const { return level_; }

private:
    SoakChecks checks_;
    LevelExtent level_;
    std::optional<SoakViolation> violation_;
    int peak_ = 0;
    int64_t frameLimit_ = -1;
    bool limitReached_ = false;
};

#pragma once
// The scenario commands of the game: one table row per command (its name,
// its members with their limits, what it does). README.md documents each
// command, its members and its answer.
#include "game/ScenarioQuery.h"

class Engine;
class ScenarioRunner;
class SceneObject;
class Template;
struct Vector3;
struct Quaternion;

// Adds every command the game knows to the runner.
void RegisterScenarioCommands(ScenarioRunner& runner);

// Puts a copy of a template into the active scene at a point; the one place
// where the `place` command creates objects and settles them: a copy that
// stands inside static scenery is pushed clear of it. Throws ScenarioError
// (with nothing left behind) when it cannot be cleared; never returns null.
SceneObject* PlaceTemplateCopy(Engine& engine, Template& t, Vector3 at, Quaternion rotation);

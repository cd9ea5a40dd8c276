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
// where the `place` command creates objects, so whatever settles a fresh copy
// (pushing it out of static geometry) belongs here. Never null.
SceneObject* PlaceTemplateCopy(Engine& engine, Template& t, Vector3 at, Quaternion rotation);

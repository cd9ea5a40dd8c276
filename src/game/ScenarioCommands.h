#pragma once
// The scenario commands of the game, and the reports that `query` gives of
// an object's game components.
#include <functional>

#include <nlohmann/json.hpp>

class ScenarioRunner;
class SceneObject;

// Adds every command the game knows to the runner.
void RegisterScenarioCommands(ScenarioRunner& runner);

// A reporter writes the key fields of the game components it knows into
// `components` (for example "health", "dead"); subsystems add theirs.
using ComponentReporter = std::function<void(SceneObject& obj, nlohmann::ordered_json& components)>;
void AddComponentReporter(ComponentReporter r);

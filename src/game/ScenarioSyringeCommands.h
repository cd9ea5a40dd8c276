#pragma once
// The syringe command ("inject") and the syringe part of the "player"
// answer. README.md documents them.
#include <nlohmann/json.hpp>

class ScenarioRunner;
class SceneObject;

void RegisterSyringeCommands(ScenarioRunner& runner);
// What the doses have done to the player: its scale, its locomotion's speed
// multiplier and jump height, the camera's offset multiplier, and whether an
// injection runs.
nlohmann::ordered_json SyringeReply(const SceneObject& player);

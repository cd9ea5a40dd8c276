#pragma once
// The scenario commands that steer and read the player character: `move`,
// `look` and `player` (README.md documents their members and answers).
class ScenarioRunner;

void RegisterPlayerCommands(ScenarioRunner& runner);

#pragma once
// Scenario commands of saved scenes and group relations ("save", "load",
// "relations"). README.md documents them.
class ScenarioRunner;

void RegisterSaveCommands(ScenarioRunner& runner);

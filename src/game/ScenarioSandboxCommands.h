#pragma once
// The scenario commands of the drag tool ("drag") and of the undo history
// ("undo", "redo"). README.md documents them.
class ScenarioRunner;

void RegisterSandboxCommands(ScenarioRunner& runner);

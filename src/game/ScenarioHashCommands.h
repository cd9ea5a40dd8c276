#pragma once
// The scenario command that reads the end-state hash of the game as it
// stands: `hash` (README.md documents its answer).
class ScenarioRunner;

void RegisterHashCommands(ScenarioRunner& runner);

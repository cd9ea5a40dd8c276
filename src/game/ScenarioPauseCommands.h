#pragma once
// The scenario command that opens, closes and reads the menus: `pause`
// (README.md documents its members and answer).
class ScenarioRunner;

void RegisterPauseCommands(ScenarioRunner& runner);

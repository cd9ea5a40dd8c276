#pragma once
// The scenario command that turns the mouse wheel: `wheel` (README.md
// documents its members and answer).
class ScenarioRunner;

void RegisterWheelCommands(ScenarioRunner& runner);

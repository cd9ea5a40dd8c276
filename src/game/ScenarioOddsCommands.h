#pragma once
// The scenario command of the spawn menu's "Who would win?" panel ("odds").
// README.md documents it.
class ScenarioRunner;

void RegisterOddsCommands(ScenarioRunner& runner);

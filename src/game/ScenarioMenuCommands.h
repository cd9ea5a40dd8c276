#pragma once
// The spawn menu's scenario command, `menu`: open it on a category and say
// what its slots show, or close it. README.md documents it.
class ScenarioRunner;

void RegisterMenuCommands(ScenarioRunner& runner);

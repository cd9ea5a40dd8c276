#pragma once
// The tools' scenario commands ("tool", "use") and the query fields of
// Freeze ("isFreeze") and ObjectForSpawn ("outlined"). README.md documents them.
class ScenarioRunner;

void RegisterToolCommands(ScenarioRunner& runner);

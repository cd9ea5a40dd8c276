#pragma once
// What the scenario `query` command reports of the health, damage and
// explosive components; registered beside the health component types.
void RegisterHealthQueryReporters();

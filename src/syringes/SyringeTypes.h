#pragma once
// Registers the syringe effects, the syringe gun and its dart,
// CollideScaller, MaterialRandomizer and SyringeHand by type name.
void RegisterSyringeTypes();

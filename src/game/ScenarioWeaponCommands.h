#pragma once
// The player's weapon commands ("fire", "reload", "slot", "pickup") and the
// inventory part of the "player" answer. README.md documents them.
#include <nlohmann/json.hpp>

class ScenarioRunner;
class ShootBehaviour;

void RegisterWeaponCommands(ScenarioRunner& runner);
// The slots, the active slot, its magazine and spare bullets.
nlohmann::ordered_json WeaponsReply(const ShootBehaviour& shoot);

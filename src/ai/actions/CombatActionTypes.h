#pragma once
// Registers the combat actions by type name.
void RegisterCombatActionTypes();

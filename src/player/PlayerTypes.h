#pragma once
// Registers the player's components (the behaviour manager and its
// behaviours, footsteps, the weapon behaviour) by type name.
void RegisterPlayerTypes();

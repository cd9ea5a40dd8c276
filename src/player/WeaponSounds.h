#pragma once
// Sounds of the player's weapons that the game's common set lacks, added to
// the platform's sound bank as "builtin/sound/<name>":
//   smg   the submachine gun's short, dry crack with a bolt clack
// Calling it again changes nothing.
void RegisterWeaponSounds();

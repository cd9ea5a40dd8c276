#pragma once
// The game's named sounds, added to the platform's sound bank:
//
//   weapons   pistol, rifle, shotgun, rocket_launch, reload, empty_click,
//             pickup, drop
//   impacts   explosion, impact, punch, hit_1..hit_3, blood_splat
//   bodies    footstep_1..footstep_4, death
//   effects   spawn (whoosh and thunder), syringe, freeze, unfreeze
//   interface button, select_weapon, ui_blip, ui_confirm, ui_cancel
//
// All clips are mono 48 kHz with peaks below full scale. RegisterGameTypes()
// calls this; calling it again changes nothing.
void RegisterGameSounds();

#pragma once
// The game's sounds, all synthesised in code from fixed seeds (the same
// samples every run). Each is reachable as an asset "builtin/sound/<name>"
// through the asset store, once the bank is registered with it, or through
// Get(name):
//
//   weapons   pistol, rifle, shotgun, rocket_launch, reload, empty_click,
//             pickup, drop
//   impacts   explosion, impact, punch, hit_1..hit_3, blood_splat
//   bodies    footstep_1..footstep_4, death
//   effects   spawn (whoosh and thunder), syringe, freeze, unfreeze
//   interface button, select_weapon, ui_blip, ui_confirm, ui_cancel
//
// All clips are mono 48 kHz with peaks below full scale.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"

class AssetStore;

namespace SoundBank {
inline constexpr std::string_view kPrefix = "builtin/sound/";

// Every name the bank knows, in a fixed order.
const std::vector<std::string>& Names();
bool Has(std::string_view name);
// A fresh clip for `name` (its id is "builtin/sound/<name>"), or null for
// an unknown name. Pure: needs no engine.
std::unique_ptr<AudioClip> Synthesize(std::string_view name);
// Serves "builtin/sound/<name>" from `store` on demand.
void Register(AssetStore& store);
// The running engine's shared clip for `name`. Content tier: an unknown
// name (or no engine) logs a warning once per name and returns null, which
// every play call treats as "play nothing".
AudioClip* Get(std::string_view name);
}  // namespace SoundBank

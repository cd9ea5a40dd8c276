#pragma once
// A bank of named sounds synthesised in code. The game adds its recipes at
// start-up (the platform knows no sound by name); each is then reachable as
// an asset "builtin/sound/<name>" through the asset store, once the bank is
// registered with it, or through Get(name). A recipe makes mono samples at
// the mixer's rate; the bank fades the ends and normalises the peak.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"

class AssetStore;

namespace SoundBank {
inline constexpr std::string_view kPrefix = "builtin/sound/";
using Recipe = std::function<std::vector<float>()>;

// Adds (or replaces) the recipe for `name`; its clip is normalised to `peak`
// (0 to 1). A recipe must give the same samples every time (fixed seeds).
void Add(std::string name, Recipe make, float peak);
// Every name the bank knows, in name order.
std::vector<std::string> Names();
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

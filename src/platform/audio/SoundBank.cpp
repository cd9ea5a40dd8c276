/*
 * Keeps a table from sound name to recipe and peak, and turns an entry into a clip when one is
 * asked for. Synthesize does the making; the generator that Register installs calls it with the
 * prefix cut off the id. Get goes through the engine's asset store, so recipes must be added
 * before their names are requested.
 */
#include "platform/audio/SoundBank.h"

#include <map>

#include "platform/audio/Synth.h"
#include "platform/log/Log.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Engine.h"

namespace {
struct Entry {
    SoundBank::Recipe make;
    float peak;
};

// The table is built on first use, so Add also works during static initialisation. The transparent
// comparator lets string_view keys be looked up without a temporary string.
std::map<std::string, Entry, std::less<>>& Recipes() {
    static std::map<std::string, Entry, std::less<>> table;
    return table;
}
}  // namespace

namespace SoundBank {
void Add(std::string name, Recipe make, float peak) { Recipes()[std::move(name)] = Entry{std::move(make), peak}; }

std::vector<std::string> Names() {
    std::vector<std::string> v;
    for (auto& [name, r] : Recipes()) v.push_back(name);
    return v;
}

bool Has(std::string_view name) { return Recipes().count(name) != 0; }

std::unique_ptr<AudioClip> Synthesize(std::string_view name) {
    auto it = Recipes().find(name);
    // An entry holding an empty function counts as unknown, since calling it would throw.
    if (it == Recipes().end() || !it->second.make) return nullptr;
    synth::Buffer b = it->second.make();
    synth::Finish(b);
    // Scaling comes last, so the peak is set on the finished samples.
    synth::Normalize(b, it->second.peak);
    auto clip = std::make_unique<AudioClip>(std::move(b), 1);
    clip->SetId(std::string(kPrefix) + std::string(name));
    return clip;
}

void Register(AssetStore& store) {
    store.RegisterGenerator(std::string(kPrefix), [](std::string_view id, std::string& error) {
        std::string_view name = id.substr(kPrefix.size());
        auto clip = Synthesize(name);
        if (!clip) error = "no built-in sound \"" + std::string(name) + "\" (the game adds its sounds at start-up)";
        return std::unique_ptr<Asset>(std::move(clip));
    });
}

AudioClip* Get(std::string_view name) {
    Engine* e = Engine::TryGet();
    if (!e || !Has(name)) {
        Log::WarningOnce("SoundBank." + std::string(name),
                         e ? "No built-in sound \"" + std::string(name) + "\"; nothing will play"
                           : "SoundBank::Get(\"" + std::string(name) + "\") without an engine; nothing will play");
        return nullptr;
    }
    std::string id = std::string(kPrefix) + std::string(name);
    // The cast also yields null for an asset of another type under this id.
    if (auto* found = dynamic_cast<AudioClip*>(e->Assets().Find(id))) return found;
    // An engine without the audio module still serves the bank.
    Register(e->Assets());
    return e->Assets().Load<AudioClip>(id);
}
}  // namespace SoundBank

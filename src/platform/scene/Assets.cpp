/*
 * Turns an id into one owned asset and remembers the outcome, good or bad. LoadAny looks in
 * assets_, then failed_, then tries the generators, the .json file and the registered loaders in
 * that order. Failures inside travel as exceptions and are caught there, so its callers get null
 * and a text. A JSON asset enters assets_ before it is filled, which lets references form a cycle;
 * if it then fails, it moves to broken_ so that pointers already taken stay valid.
 */
#include "Assets.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/log/Utf8.h"
#include "platform/scene/JsonFields.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/Template.h"
#include "platform/scene/Types.h"

namespace fs = std::filesystem;

AssetStore::AssetStore(fs::path root) : root_(std::move(root)) {}
AssetStore::~AssetStore() = default;

std::string AssetStore::Shown(std::string_view relative) const {
    std::string r = root_.generic_string();
    if (r.empty()) r = ".";
    if (r.back() != '/') r += '/';
    return r + std::string(relative);
}

bool AssetStore::ResolvePath(std::string_view id, std::string_view extension, fs::path& out,
                             std::string& error) const {
    if (id.empty()) {
        error = "empty asset id";
        return false;
    }
    std::string s(id);
    // A leading slash, a colon or a backslash can make a path absolute or split it differently on
    // some platforms, and an embedded null would cut it short in C file calls. Reading s[0] relies
    // on the empty check above.
    if (s.find('\\') != std::string::npos || s.find('\0') != std::string::npos || s[0] == '/' ||
        s.find(':') != std::string::npos) {
        error = "asset id \"" + s + "\" is not a plain path under " + Shown("");
        return false;
    }
    fs::path rel(s);
    for (auto& part : rel)
        if (part == ".." || part == ".") {
            error = "asset id \"" + s + "\" would leave " + Shown("");
            return false;
        }
    // The extension is appended as text, so an id with a dot keeps it: "a.b" becomes "a.b.json".
    fs::path full = root_ / (s + std::string(extension));
    // Links inside the folder must not lead out of it either.
    std::error_code ec;
    fs::path canonRoot = fs::weakly_canonical(root_, ec);
    // weakly_canonical resolves the part of the path that exists and keeps the rest, so an id
    // without a file can still be compared.
    fs::path canonFull = fs::weakly_canonical(full, ec);
    auto r = canonRoot.begin();
    auto f = canonFull.begin();
    // Compares whole components and not text: /data/assets2/x starts with the string /data/assets
    // but differs from it in the second component.
    for (; r != canonRoot.end(); ++r, ++f)
        if (f == canonFull.end() || *r != *f) {
            error = "asset id \"" + s + "\" would leave " + Shown("");
            return false;
        }
    out = full;
    return true;
}

bool AssetStore::ReadJson(std::string_view id, nlohmann::json& out, std::string& error) const {
    fs::path file;
    if (!ResolvePath(id, ".json", file, error)) return false;
    std::string shown = Shown(std::string(id) + ".json");
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = shown + ": file not found";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string why;
    if (!ParseJsonText(ss.str(), out, why)) {
        error = shown + ": " + why;
        return false;
    }
    return true;
}

Asset* AssetStore::Find(std::string_view id) const {
    auto it = assets_.find(id);
    return it == assets_.end() ? nullptr : it->second.get();
}

Asset* AssetStore::Add(std::string id, std::unique_ptr<Asset> asset) {
    // If the id is taken, the new asset is destroyed on return and the caller gets the existing
    // one, so use the returned pointer from here on.
    if (Asset* a = Find(id)) return a;
    asset->SetId(id);
    Asset* raw = asset.get();
    assets_.emplace(std::move(id), std::move(asset));
    return raw;
}

void AssetStore::RegisterLoader(std::string extension, FileLoader loader) { loaders_[extension] = std::move(loader); }
void AssetStore::RegisterGenerator(std::string prefix, Generator gen) { generators_[prefix] = std::move(gen); }

void AssetStore::ReportOnce(const std::string& id, const std::string& error) {
    // emplace inserts only for a new id, so the first error text is the one kept and logged.
    if (failed_.emplace(id, error).second) Log::Error(error);
}

Asset* AssetStore::LoadJsonAsset(const std::string& id, const fs::path& file) {
    std::string shown = Shown(id + ".json");
    nlohmann::json j;
    std::string error;
    if (!ReadJson(id, j, error)) throw ContentError{error};
    (void)file;
    if (!j.is_object()) throw ContentError{shown + ": /: expected an object"};
    if (j.contains("type")) {
        if (!j["type"].is_string()) throw ContentError{shown + ": /type: expected a type name"};
        std::string type = j["type"].get<std::string>();
        auto asset = Types::CreateAsset(type);
        if (!asset) throw ContentError{shown + ": /type: unknown asset type \"" + type + "\""};
        // Registered before its fields are read, so assets may refer to each other in a cycle.
        Asset* raw = Add(id, std::move(asset));
        JsonReadContext ctx;
        ctx.file = shown;
        ctx.assets = this;
        ReadFields(j, "", [raw](FieldVisitor& v) { raw->VisitFields(v); }, ctx, {"type"});
        try {
            raw->OnLoaded();
        } catch (const ContentError& e) {
            // An asset's own check names what is wrong; the store names the file.
            if (e.message.rfind(shown, 0) == 0) throw;
            throw ContentError{shown + ": " + e.message};
        }
        return raw;
    }
    auto* t = static_cast<Template*>(Add(id, std::make_unique<Template>()));
    // Popping in a destructor also covers a throw from BuildTemplate; otherwise a failed template
    // would stay listed as being built.
    struct Building {
        std::vector<std::string>& list;
        ~Building() { list.pop_back(); }
    } building{building_};
    building_.push_back(id);
    SceneLoader::BuildTemplate(*t, j, shown, *this);
    t->OnLoaded();
    return t;
}

Asset* AssetStore::LoadAny(std::string_view idView, std::string* errorOut) {
    std::string id(idView);
    // In a cycle this returns the asset that is still loading, which ends the recursion. It comes
    // before the failed_ check because Load also records a wrong-type use there, and that asset
    // must remain available to callers that ask for its real type.
    if (Asset* a = Find(id)) return a;
    if (auto f = failed_.find(id); f != failed_.end()) {
        if (errorOut) *errorOut = f->second;
        return nullptr;
    }
    std::string error;
    try {
        // A matching prefix is final: if the generator returns null the load fails, and no file of
        // that id is tried.
        for (auto& [prefix, gen] : generators_)
            if (id.rfind(prefix, 0) == 0) {
                auto a = gen(id, error);
                if (a) return Add(id, std::move(a));
                throw ContentError{error.empty() ? "no built-in asset \"" + id + "\"" : error};
            }
        fs::path file;
        if (!ResolvePath(id, ".json", file, error)) throw ContentError{error};
        // When files with several extensions share an id, .json wins; the loaders follow in the
        // sorted order of their extensions, and the first existing file decides.
        if (fs::exists(file)) return LoadJsonAsset(id, file);
        for (auto& [ext, loader] : loaders_) {
            fs::path other;
            if (ResolvePath(id, ext, other, error) && fs::exists(other)) {
                auto a = loader(other, error);
                if (!a) throw ContentError{Shown(id + ext) + ": " + error};
                return Add(id, std::move(a));
            }
        }
        throw ContentError{Shown(id + ".json") + ": file not found"};
    } catch (const ContentError& e) {
        // Messages quote input, which may be cut inside a character.
        error = ValidUtf8(e.message);
    } catch (const std::exception& e) {
        // Whatever a loader's conversions throw is still the file's fault.
        error = ValidUtf8(Shown(id) + ": " + e.what());
    }
    // A half-loaded asset may already be referred to by others of a cycle:
    // keep it alive, but no longer hand it out.
    if (auto it = assets_.find(id); it != assets_.end()) {
        broken_.push_back(std::move(it->second));
        assets_.erase(it);
    }
    ReportOnce(id, error);
    if (errorOut) *errorOut = error;
    return nullptr;
}

#pragma once
// The asset store: loads assets by id once per run and owns them for the
// whole run. An id is a path under the assets folder without extension
// ("templates/props/red_barrel"); ids that would leave the folder are refused.
//
// Error tier: content. A failed load logs one error naming the file and the
// JSON path, returns null, and is remembered so it is not retried.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/scene/Asset.h"

class AssetStore {
public:
    explicit AssetStore(std::filesystem::path root);
    ~AssetStore();

    const std::filesystem::path& Root() const { return root_; }
    // How messages name a file of the folder: "assets/templates/crate.json",
    // or under whatever folder the store reads ("/tmp/content/templates/crate.json").
    std::string Shown(std::string_view relative) const;

    // The templates whose files are being built, outermost first; a
    // template that nests one of these would nest itself.
    const std::vector<std::string>& TemplatesBeingBuilt() const { return building_; }

    template <class T>
    T* Load(std::string_view id) {
        std::string error;
        Asset* a = LoadAny(id, &error);
        if (!a) return nullptr;
        T* t = dynamic_cast<T*>(a);
        if (!t) ReportOnce(std::string(id), std::string(id) + ": asset has the wrong type for this use");
        return t;
    }
    // Null on failure; the error text is logged once and also returned.
    Asset* LoadAny(std::string_view id, std::string* error = nullptr);
    // The asset if already loaded, without loading.
    Asset* Find(std::string_view id) const;
    // Registers an asset made in code. An id already taken keeps its asset.
    Asset* Add(std::string id, std::unique_ptr<Asset> asset);

    // Loader for files of another extension (".png"); tried after ".json".
    using FileLoader = std::function<std::unique_ptr<Asset>(const std::filesystem::path& file, std::string& error)>;
    void RegisterLoader(std::string extension, FileLoader loader);
    // Maker for ids under a prefix ("builtin/mesh/"), for assets made in code on demand.
    using Generator = std::function<std::unique_ptr<Asset>(std::string_view id, std::string& error)>;
    void RegisterGenerator(std::string prefix, Generator gen);

    // Maps an id and extension to a file inside the assets folder. False, with
    // an error, for empty ids, absolute paths, "..", or anything leaving it.
    bool ResolvePath(std::string_view id, std::string_view extension, std::filesystem::path& out,
                     std::string& error) const;
    // Reads and parses a JSON file by id (".json" added) with ParseJsonText;
    // false with an error naming the file on a missing file, a syntax error or
    // too deep a nesting. Never throws.
    bool ReadJson(std::string_view id, nlohmann::json& out, std::string& error) const;

    // Internal: the load of one JSON asset; throws ContentError.
    Asset* LoadJsonAsset(const std::string& id, const std::filesystem::path& file);

private:
    void ReportOnce(const std::string& id, const std::string& error);

    std::filesystem::path root_;
    std::map<std::string, std::unique_ptr<Asset>, std::less<>> assets_;
    std::map<std::string, std::string, std::less<>> failed_;
    std::map<std::string, FileLoader> loaders_;
    std::map<std::string, Generator> generators_;
    std::vector<std::unique_ptr<Asset>> broken_;
    std::vector<std::string> building_;
};

// A content error: thrown inside loaders, caught at the load call.
struct ContentError {
    std::string message;
};

#pragma once
// Builds object hierarchies from the JSON of scenes and templates.
//
// An object: {"name", "tag", "layer" (number or name), "active",
//   "position" [x,y,z], "rotation" [x,y,z] Euler degrees or [x,y,z,w],
//   "scale" [x,y,z], "components": [{"type": "...", "enabled": bool, fields}],
//   "children": [objects], "template": "templates/..." (start from a copy of
//   that template; the other members then override or add)}.
// A scene: {"settings": {...}, "objects": [objects]}.
// Reference fields hold object paths: in a template relative to its root
// ("." is the root, "Body/Head" a descendant); in a scene the first name is
// a root object's.
//
// Limits: a hierarchy is at most kMaxObjectDepth objects deep, counting the
// objects copied in from nested templates; deeper content is refused with a
// content error naming the file. A template that nests itself, directly or
// through others, is refused with the chain of ids
// ("templates/a -> templates/b -> templates/a").
//
// Error tier: content. Bad members of the wrong kind stop the load
// (ContentError); a position, rotation or scale number a float cannot hold is
// refused with a warning and the transform keeps its default.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

class AssetStore;
class SceneObject;
class Template;

// The deepest hierarchy a scene or template may build (the root is level 1).
constexpr int kMaxObjectDepth = 64;

// Loads scene `id`; false with an error naming the file and JSON path.
bool LoadSceneFile(AssetStore& store, const std::string& id, std::vector<std::unique_ptr<SceneObject>>& roots,
                   nlohmann::json& settings, std::string& error);

class SceneLoader {
public:
    // Fills a template from its parsed file; throws ContentError.
    static void BuildTemplate(Template& t, const nlohmann::json& j, const std::string& file, AssetStore& store);
    // Builds the roots of a scene from its parsed file; throws ContentError.
    static void BuildScene(const nlohmann::json& j, const std::string& file, AssetStore& store,
                           std::vector<std::unique_ptr<SceneObject>>& roots, nlohmann::json& settings);
};

#pragma once
// A loaded scene: its root objects, its build index and the settings block
// of its file (navigation, lighting, ...), which subsystems read.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

class SceneObject;

class Scene {
public:
    Scene(std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name_; }
    // Build index from the scene list, or -1 for a scene not in the list.
    int BuildIndex() const { return buildIndex_; }
    int RootCount() const { return static_cast<int>(roots_.size()); }
    SceneObject* Root(int i) const { return roots_[i].get(); }
    // A root object by name, or a path whose first part names a root.
    SceneObject* Find(std::string_view path) const;
    // The "settings" member of the scene file (an empty object when absent).
    const nlohmann::json& Settings() const;
    void SetSettings(const nlohmann::json& s);

private:
    friend class Engine;
    friend class Transform;
    friend class SceneObject;

    // Takes ownership of a root; returns it.
    SceneObject* AdoptRoot(std::unique_ptr<SceneObject> obj, int index = -1);
    std::unique_ptr<SceneObject> ReleaseRoot(SceneObject* obj);
    int IndexOf(const SceneObject* obj) const;

    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::unique_ptr<nlohmann::json> settings_;
};

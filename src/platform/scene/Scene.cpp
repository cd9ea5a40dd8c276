/*
 * Keeps the list of root objects that a scene owns and finds objects by slash-separated path.
 * AdoptRoot and ReleaseRoot pass ownership in and out and set the object's scene pointer to match.
 */
#include "Scene.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/scene/SceneObject.h"

Scene::Scene(std::string name, int buildIndex)
    : name_(std::move(name)), buildIndex_(buildIndex), settings_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {}

Scene::~Scene() = default;

SceneObject* Scene::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->name != head) continue;
        if (slash == std::string_view::npos) return r.get();
        // Root names may repeat: for A/B, a first root A without a child B is passed over and the
        // next A is tried.
        if (SceneObject* o = r->FindChild(path.substr(slash + 1))) return o;
    }
    return nullptr;
}

const nlohmann::json& Scene::Settings() const { return *settings_; }
void Scene::SetSettings(const nlohmann::json& s) { *settings_ = s; }

SceneObject* Scene::AdoptRoot(std::unique_ptr<SceneObject> obj, int index) {
    SceneObject* raw = obj.get();
    raw->scene_ = this;
    raw->parent_ = nullptr;
    // An index that is negative or past the last root means append.
    if (index < 0 || index >= static_cast<int>(roots_.size())) roots_.push_back(std::move(obj));
    else roots_.insert(roots_.begin() + index, std::move(obj));
    return raw;
}

std::unique_ptr<SceneObject> Scene::ReleaseRoot(SceneObject* obj) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& p) { return p.get() == obj; });
    // An object that is no root here stays untouched, and the caller gets null.
    if (it == roots_.end()) return nullptr;
    auto out = std::move(*it);
    roots_.erase(it);
    out->scene_ = nullptr;
    return out;
}

int Scene::IndexOf(const SceneObject* obj) const {
    for (size_t i = 0; i < roots_.size(); ++i)
        if (roots_[i].get() == obj) return static_cast<int>(i);
    return -1;
}

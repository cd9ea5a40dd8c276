/*
 * Maps names to factories for components and assets, and C++ types back to names. Registration
 * fills several tables at once, and the first class to take a name keeps it. Creation goes from
 * name to factory, NameOf from an instance to its name; ObjectCloner chains the two to get a fresh
 * component of the same type.
 */
#include "Types.h"

#include <map>

#include "platform/log/Check.h"
#include "platform/scene/Asset.h"
#include "platform/scene/Component.h"

namespace {
struct Registry {
    // The transparent comparator std::less<> lets find take a string_view without building a
    // string.
    std::map<std::string, Types::ComponentFactory, std::less<>> components;
    std::map<std::string, Types::AssetFactory, std::less<>> assets;
    // Shared by components and assets. A class registered under two names can be created by
    // either, but emplace keeps the first, so NameOf reports that one.
    std::unordered_map<std::type_index, std::string> names;
    // The class each name was first registered with.
    std::map<std::string, std::type_index, std::less<>> componentTypes, assetTypes;
};
Registry& R() {
    static Registry r;
    return r;
}
// NameOf returns a reference, so the answer for unregistered types needs an object that outlives
// the call.
const std::string kUnnamed;
}  // namespace

namespace {
// The type a name was first registered with.
bool SameType(const std::map<std::string, std::type_index, std::less<>>& types, const std::string& name,
              std::type_index type) {
    auto it = types.find(name);
    return it != types.end() && it->second == type;
}
}  // namespace

void Types::Add(std::string name, std::type_index type, ComponentFactory f) {
    auto& r = R();
    if (r.components.count(name)) {
        SANDBOX_CHECK(SameType(r.componentTypes, name, type), "component type name \"" + name +
                                                   "\" is registered for two classes: give one of them another name");
        return;
    }
    r.names.emplace(type, name);
    r.componentTypes.emplace(name, type);
    // The name is moved only in this last step, since the two insertions above still copy it.
    r.components.emplace(std::move(name), std::move(f));
}

void Types::AddAsset(std::string name, std::type_index type, AssetFactory f) {
    auto& r = R();
    // Only asset names are compared, so a component and an asset may share a name.
    if (r.assets.count(name)) {
        SANDBOX_CHECK(SameType(r.assetTypes, name, type), "asset type name \"" + name +
                                                   "\" is registered for two classes: give one of them another name");
        return;
    }
    r.names.emplace(type, name);
    r.assetTypes.emplace(name, type);
    r.assets.emplace(std::move(name), std::move(f));
}

std::unique_ptr<Component> Types::CreateComponent(std::string_view name) {
    auto& r = R();
    auto it = r.components.find(name);
    // The factory runs on each call, so the caller gets a new instance and owns it.
    return it == r.components.end() ? nullptr : it->second();
}

std::unique_ptr<Asset> Types::CreateAsset(std::string_view name) {
    auto& r = R();
    auto it = r.assets.find(name);
    return it == r.assets.end() ? nullptr : it->second();
}

bool Types::HasComponent(std::string_view name) { return R().components.find(name) != R().components.end(); }
bool Types::HasAsset(std::string_view name) { return R().assets.find(name) != R().assets.end(); }

const std::string& Types::NameOf(const Component& c) {
    auto& r = R();
    // Lookup is by the exact dynamic type: an unregistered subclass does not get the name of its
    // registered base.
    auto it = r.names.find(typeid(c));
    return it == r.names.end() ? kUnnamed : it->second;
}

const std::string& Types::NameOf(const Asset& a) {
    auto& r = R();
    auto it = r.names.find(typeid(a));
    return it == r.names.end() ? kUnnamed : it->second;
}

void RegisterSceneTypes() {
    // The core has no components of its own yet; templates are built in.
}

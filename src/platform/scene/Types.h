#pragma once
// The registry of component and data-asset types by name. Every module
// registers its types in an explicit function (RegisterSceneTypes,
// RegisterPhysicsTypes, ...), called by the application and by tests.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

class Component;
class Asset;

class Types {
public:
    using ComponentFactory = std::function<std::unique_ptr<Component>()>;
    using AssetFactory = std::function<std::unique_ptr<Asset>()>;

    // Registering a name again with the same type does nothing (every test
    // and the application register all their types); the same name for a
    // different type fails a check and keeps the first.
    template <class T>
    static void RegisterComponent(std::string name) {
        static_assert(std::is_base_of_v<Component, T>, "only Component subclasses register as components");
        Add(std::move(name), typeid(T), [] {
            T* c = new T();
            c->contactHooks_ = T::template ContactHooksOf<T>();
            return std::unique_ptr<Component>(c);
        });
    }
    template <class T>
    static void RegisterAsset(std::string name) {
        static_assert(std::is_base_of_v<Asset, T>, "only Asset subclasses register as assets");
        AddAsset(std::move(name), typeid(T), [] { return std::unique_ptr<Asset>(new T()); });
    }

    // Null when the name is not registered.
    static std::unique_ptr<Component> CreateComponent(std::string_view name);
    static std::unique_ptr<Asset> CreateAsset(std::string_view name);
    static bool HasComponent(std::string_view name);
    static bool HasAsset(std::string_view name);
    // Registered name of an instance's dynamic type, or "" when unregistered.
    static const std::string& NameOf(const Component& c);
    static const std::string& NameOf(const Asset& a);

private:
    static void Add(std::string name, std::type_index type, ComponentFactory f);
    static void AddAsset(std::string name, std::type_index type, AssetFactory f);
};

// Registers the engine core's own types.
void RegisterSceneTypes();

#pragma once
// Reading and writing authored fields as JSON through the field visitor.
//
// Reading throws ContentError with "<file>: <json path>: <what is wrong>".
// In strict mode (content files) a member no field takes is an error; in
// lenient mode (stored records) unknown members are ignored. Missing members
// leave the field at its current value in both.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/scene/FieldCopy.h"

class AssetStore;
class SceneObject;

struct JsonReadContext {
    std::string file;  // shown in error messages
    // Resolves an object path of a reference field; null when there is no such object.
    // Without a resolver, references are refused.
    std::function<SceneObject*(std::string_view path)> resolveObject;
    // Loads assets named by asset fields; without a store, asset fields are refused.
    AssetStore* assets = nullptr;
    bool strict = true;
};

void ReadFields(const nlohmann::json& obj, const std::string& jsonPath, const VisitFn& visit, JsonReadContext& ctx,
                std::initializer_list<std::string_view> reservedMembers = {});

// Writes the fields in visit order; vectors and colours as objects of their
// components ({"x":..,"y":..}), asset fields as their ids, references not at all.
nlohmann::ordered_json WriteFields(const VisitFn& visit);

// The shortest decimal text that reads back as the same float, as a JSON number.
double FloatForJson(float f);

// "Vector3", "EnemyHealth": a readable name for a C++ type name, for messages.
std::string ReadableTypeName(const char* mangled);

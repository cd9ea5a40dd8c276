#pragma once
// Reading and writing authored fields as JSON through the field visitor.
//
// Reading throws ContentError with "<file>: <json path>: <what is wrong>" for
// content of the wrong kind (a string where a number belongs, an unknown
// layer, a missing asset). A value of the right kind that the field cannot
// take (a number outside the field's type or declared range, a fraction for
// a whole number, an enum name that is not one of its choices, a value its
// setter refuses) is refused instead: a warning names the file and JSON
// path, and the field keeps the value it had before the read.
// In strict mode (content files) a member no field takes is an error; in
// lenient mode (stored records) unknown members are ignored, and a list
// element with a refused value is left out of its list, so a half-read entry
// never stands in for the real one. Missing members leave the field at its
// current value in both.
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
    // Values refused so far (each also logged as a warning).
    int refusals = 0;
};

// The deepest nesting of arrays and objects that JSON text may have.
constexpr int kMaxJsonDepth = 256;

// Parses JSON text of content or of a stored record. A number beyond the
// range of a double does not fail the whole text: it is kept as a
// placeholder that a field read refuses by its JSON path (see
// IsOutOfRangeNumber); elsewhere it reads as a string. Nesting deeper than
// kMaxJsonDepth is refused. False with a message (valid UTF-8, without the
// file name) when the text is not JSON; never throws.
bool ParseJsonText(std::string_view text, nlohmann::json& out, std::string& error);
// True for a placeholder made by ParseJsonText; `text` gets the number as written.
bool IsOutOfRangeNumber(const nlohmann::json& v, std::string* text = nullptr);

// Throws ContentError for content of the wrong kind; every other error of the
// JSON library is turned into one as well.
void ReadFields(const nlohmann::json& obj, const std::string& jsonPath, const VisitFn& visit, JsonReadContext& ctx,
                std::initializer_list<std::string_view> reservedMembers = {});

// Writes the fields in visit order; vectors and colours as objects of their
// components ({"x":..,"y":..}), asset fields as their ids, references not at all.
nlohmann::ordered_json WriteFields(const VisitFn& visit);

// The shortest decimal text that reads back as the same float, as a JSON number.
double FloatForJson(float f);

// "Vector3", "EnemyHealth": a readable name for a C++ type name, for messages.
std::string ReadableTypeName(const char* mangled);

#pragma once
// What the scenario `query` command says about an object: its name, id,
// position, active flag, group, whether it is the spawner's preview copy, and
// the key fields of its game components, each component under its own type
// name ("RedBarrel": {"explode": false, "dead": false, ...}).
//
// Each subsystem registers the reporters of its component types beside
// the registration of the types themselves. A reporter for a base type also
// reports for derived types (the health fields show under "RedBarrel"),
// base reporters first when they were registered first.
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

class Component;
class SceneObject;

// The fields of one component in a query answer. Text is made valid UTF-8;
// a number that is not finite is written as null and flags the object with
// "nonFinite": true, so a NaN is never mistaken for a value.
class QueryFields {
public:
    QueryFields(nlohmann::ordered_json& out, bool& nonFinite) : out_(out), nonFinite_(nonFinite) {}
    void Add(const std::string& name, bool v);
    void Add(const std::string& name, int v);
    void Add(const std::string& name, float v);
    void Add(const std::string& name, std::string_view v);
    void Add(const std::string& name, const char* v) { Add(name, std::string_view(v)); }

private:
    nlohmann::ordered_json& out_;
    bool& nonFinite_;
};

// Registers a reporter under a key; registering the same key again replaces
// it, so registration functions may run more than once (every test does).
void AddQueryReporter(std::string key, std::function<bool(Component&, QueryFields&)> reporter);

// Reports components of type T (and of types derived from it).
template <class T>
void AddQueryReporter(std::string key, void (*report)(T&, QueryFields&)) {
    AddQueryReporter(std::move(key), [report](Component& c, QueryFields& f) {
        T* t = dynamic_cast<T*>(&c);
        if (t) report(*t, f);
        return t != nullptr;
    });
}

// The answer for one object.
nlohmann::ordered_json DescribeForQuery(SceneObject& obj);
